#include "tests/windows/program_log.h"

#include "tests/windows/files.h"

#include <atomic>
#include <cstdio>
#include <sstream>

namespace systest {

ScratchFile::ScratchFile(const char* stem)
{
    static std::atomic<unsigned> serial{0};
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    const std::wstring dir = n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : L".\\";
    wchar_t name[96];
    swprintf(name, 96, L"memstatus_%hs_%lu_%u.txt", stem, GetCurrentProcessId(), serial++);
    m_path = dir + name;
    DeleteFileW(m_path.c_str());
}

ScratchFile::~ScratchFile()
{
    DeleteFileW(m_path.c_str());
}

bool ScratchFile::Write(const std::string& content) const
{
    const std::wstring staging = m_path + L".new";
    return WriteWholeFile(staging, content) && MoveFileExW(staging.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

TestBuild::TestBuild(const MemoryRecord& first) : m_hasRecord(true)
{
    m_record.Write(RecordFileText(first));
}

bool TestBuild::Start(const EnvVars& extra, StartWait wait)
{
    EnvVars env = {{L"MEMSTATUS_TEST_LOG", m_log.Path()}};
    if (m_hasRecord)
        env.push_back({L"MEMSTATUS_TEST_RECORD", m_record.Path()});
    env.insert(env.end(), extra.begin(), extra.end());
    return m_child.Start(TestBuildPath(), env, wait);
}

::testing::AssertionResult TestBuild::StartShown(HWND* window, const EnvVars& extra)
{
    *window = nullptr;
    if (!Start(extra))
        return ::testing::AssertionFailure() << m_child.Error();
    *window = m_child.WaitForMainWindow();
    if (!*window)
        return ::testing::AssertionFailure() << "no main window (exit code " << m_child.ExitCode() << ")\n"
                                             << Dump(m_log.Read());
    return ::testing::AssertionSuccess();
}

bool TestBuild::SetRecord(const MemoryRecord& record) const
{
    return m_record.Write(RecordFileText(record));
}

std::string RecordFileText(const MemoryRecord& r)
{
    std::ostringstream text;
    text << r.length << ' ' << r.load << ' ' << r.totalPhys << ' ' << r.availPhys << ' ' << r.totalPageFile << ' '
         << r.availPageFile << ' ' << r.totalVirtual << ' ' << r.availVirtual << '\n';
    return text.str();
}

std::vector<LogEntry> ProgramLog::Read() const
{
    std::vector<LogEntry> entries;
    std::string content = ReadWholeFile(Path());
    // A line still being written has no newline yet: it counts next time.
    content.erase(content.find_last_of('\n') == std::string::npos ? 0 : content.find_last_of('\n') + 1);
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        LogEntry entry;
        unsigned long tick = 0;
        if (!(fields >> tick >> entry.event))
            continue;
        entry.tick = static_cast<DWORD>(tick);
        std::getline(fields >> std::ws, entry.detail);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<LogEntry> ProgramLog::WaitFor(const std::function<bool(const std::vector<LogEntry>&)>& pred,
                                          DWORD timeoutMs) const
{
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<LogEntry> log = Read();
        if (pred(log) || GetTickCount() - start >= timeoutMs)
            return log;
        Sleep(25);
    }
}

std::vector<LogEntry> ProgramLog::WaitForCount(const std::string& event, size_t count, DWORD timeoutMs) const
{
    return WaitFor([&](const std::vector<LogEntry>& log) { return Count(log, event) >= count; }, timeoutMs);
}

std::vector<size_t> Positions(const std::vector<LogEntry>& log, const std::string& event)
{
    std::vector<size_t> found;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].event == event)
            found.push_back(i);
    return found;
}

size_t Find(const std::vector<LogEntry>& log, const std::string& event, size_t from)
{
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].event == event)
            return i;
    return kNotFound;
}

size_t Count(const std::vector<LogEntry>& log, const std::string& event, size_t from, size_t to)
{
    size_t n = 0;
    for (size_t i = from; i < log.size() && i < to; ++i)
        if (log[i].event == event)
            ++n;
    return n;
}

std::string CleanCloseProblems(const std::vector<LogEntry>& log)
{
    const size_t none = kNotFound;
    std::string problems;
    const size_t close = Find(log, "close");
    if (close == none) {
        problems += "no close in the log\n";
    } else {
        if (Count(log, "refresh-begin", close) != 0)
            problems += "a refresh began after the close\n";
        if (Find(log, "timer-stopped", close) == none)
            problems += "the timer was not stopped after the close\n";
    }
    if (log.empty() || log.back().event != "exit" || log.back().detail != "0")
        problems += "the last entry is not \"exit 0\"\n";
    return problems.empty() ? problems : problems + Dump(log);
}

std::string Dump(const std::vector<LogEntry>& log)
{
    std::string text;
    for (const LogEntry& e : log) {
        text += std::to_string(e.tick) + ' ' + e.event;
        if (!e.detail.empty())
            text += ' ' + e.detail;
        text += '\n';
    }
    return text;
}

std::string Gbk(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

}  // namespace systest
