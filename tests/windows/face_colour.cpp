#include "tests/windows/face_colour.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <map>
#include <sstream>

#include "app/window_classes.h"
#include "tests/windows/files.h"
#include "tests/windows/system_harness.h"

namespace facecolour {

namespace {

std::wstring NotedFile()
{
    return systest::ExeDir() + L"desktop-settings-to-restore.txt";
}

// One line per setting: its name, then its numbers.
std::map<std::string, std::string> ReadNoted()
{
    std::map<std::string, std::string> noted;
    std::istringstream in(systest::ReadWholeFile(NotedFile()));
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            noted[line.substr(0, space)] = line.substr(space + 1);
    }
    return noted;
}

void WriteNoted(const std::map<std::string, std::string>& noted)
{
    if (noted.empty()) {
        DeleteFileW(NotedFile().c_str());
        return;
    }
    std::string text;
    for (const auto& entry : noted)
        text += entry.first + ' ' + entry.second + '\n';
    systest::WriteWholeFile(NotedFile(), text);
}

void Note(const std::string& setting, const std::string& numbers)
{
    std::map<std::string, std::string> noted = ReadNoted();
    if (noted.count(setting))
        return;
    noted[setting] = numbers;
    WriteNoted(noted);
}

}  // namespace

void NoteBeforeChange(const std::string& setting, const RECT& value)
{
    std::ostringstream numbers;
    numbers << value.left << ' ' << value.top << ' ' << value.right << ' ' << value.bottom;
    Note(setting, numbers.str());
}

void NoteBeforeChange(const std::string& setting, COLORREF value)
{
    Note(setting, std::to_string(static_cast<unsigned long>(value)));
}

void ForgetNoted(const std::string& setting)
{
    std::map<std::string, std::string> noted = ReadNoted();
    if (noted.erase(setting))
        WriteNoted(noted);
}

bool RestoreNoted(std::string* done)
{
    bool ok = true;
    std::map<std::string, std::string> noted = ReadNoted();
    for (auto it = noted.begin(); it != noted.end();) {
        std::istringstream numbers(it->second);
        bool putBack = false;
        if (it->first == "work-area") {
            RECT area = {};
            numbers >> area.left >> area.top >> area.right >> area.bottom;
            putBack = numbers && SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0) != FALSE;
        } else if (it->first == "face-colour" || it->first == "text-colour") {
            unsigned long value = 0;
            numbers >> value;
            const INT element = it->first == "face-colour" ? COLOR_BTNFACE : COLOR_BTNTEXT;
            const COLORREF colour = static_cast<COLORREF>(value);
            putBack = numbers && SetSysColors(1, &element, &colour) != FALSE;
        }
        *done += (done->empty() ? "" : "; ") + std::string(putBack ? "put back " : "could not put back ") + it->first +
                 " " + it->second;
        if (putBack) {
            it = noted.erase(it);
        } else {
            ok = false;
            ++it;
        }
    }
    WriteNoted(noted);
    return ok;
}

FaceColourGuard::FaceColourGuard(COLORREF colour) : m_original(GetSysColor(COLOR_BTNFACE))
{
    NoteBeforeChange("face-colour", m_original);
    Set(colour);
}

FaceColourGuard::~FaceColourGuard()
{
    if (Set(m_original))
        ForgetNoted("face-colour");
}

bool FaceColourGuard::Set(COLORREF colour)
{
    const INT element = COLOR_BTNFACE;
    return SetSysColors(1, &element, &colour) != FALSE;
}

SchemeGuard::SchemeGuard() : m_face(GetSysColor(COLOR_BTNFACE)), m_text(GetSysColor(COLOR_BTNTEXT))
{
    NoteBeforeChange("face-colour", m_face);
    NoteBeforeChange("text-colour", m_text);
}

SchemeGuard::~SchemeGuard()
{
    if (Set(m_face, m_text)) {
        ForgetNoted("face-colour");
        ForgetNoted("text-colour");
    }
}

bool SchemeGuard::Set(COLORREF face, COLORREF text)
{
    const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
    const COLORREF colours[] = {face, text};
    return SetSysColors(2, elements, colours) != FALSE;
}

std::vector<COLORREF> ColoursOtherThan(COLORREF avoid)
{
    const COLORREF candidates[] = {RGB(200, 150, 60), RGB(70, 170, 210), RGB(160, 80, 190)};
    std::vector<COLORREF> chosen;
    for (COLORREF c : candidates)
        if (c != avoid && chosen.size() < 2)
            chosen.push_back(c);
    return chosen;
}

std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

namespace {

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The visible direct children of a window, as screen rectangles.
std::vector<RECT> VisibleChildren(HWND parent)
{
    std::vector<RECT> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child))
            found.push_back(systest::WindowRectOnScreen(child));
    return found;
}

// Counts, over the screen rectangle `area` minus the rectangles `leftOut`,
// the pixels of colour `face`, of colour `old`, and all of them.
struct Tally {
    int face = 0, old = 0, all = 0;
};
Tally Count(const systest::Screenshot& shot, const RECT& area, const std::vector<RECT>& leftOut, COLORREF face,
            COLORREF old)
{
    Tally tally;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            bool skip = false;
            for (const RECT& r : leftOut)
                skip = skip || Inside(r, x, y);
            if (skip)
                continue;
            const COLORREF c = shot.At(x, y);
            ++tally.all;
            tally.face += c == face;
            tally.old += c == old;
        }
    return tally;
}

std::string Describe(const std::string& part, const Tally& t, COLORREF face, COLORREF old)
{
    return part + ": " + std::to_string(t.face) + " of " + std::to_string(t.all) + " pixels " + Hex(face) + ", " +
           std::to_string(t.old) + " still " + Hex(old) + "; ";
}

struct Parts {
    std::vector<HWND> groups;
    std::vector<HWND> labels;
};

BOOL CALLBACK CollectPart(HWND hwnd, LPARAM param)
{
    auto* parts = reinterpret_cast<Parts*>(param);
    if (systest::SameClass(hwnd, "Button"))
        parts->groups.push_back(hwnd);
    // The load label ("NN %") is black by design; every other label has the
    // face colour behind its text.
    const std::wstring text = systest::WindowTextW(hwnd);
    if (systest::SameClass(hwnd, window_class::kLabel) && (text.empty() || text.back() != L'%'))
        parts->labels.push_back(hwnd);
    return TRUE;
}

}  // namespace

std::string Problems(HWND window, const systest::Screenshot& shot, COLORREF face, COLORREF old)
{
    Parts parts;
    EnumChildWindows(window, CollectPart, reinterpret_cast<LPARAM>(&parts));
    std::string problems;
    if (parts.groups.size() != 2)
        problems += std::to_string(parts.groups.size()) + " group boxes found; ";
    if (parts.labels.size() != 12)
        problems += std::to_string(parts.labels.size()) + " face-coloured labels found; ";

    // The window's own background: its client area around the group boxes.
    // Every pixel there is background, so every one must be the face colour.
    const Tally background = Count(shot, systest::ClientRectOnScreen(window), VisibleChildren(window), face, old);
    if (background.all == 0 || background.face != background.all)
        problems += Describe("window background", background, face, old);

    // Inside each group box, below its title and inside its frame lines,
    // whatever no control covers is the group box's own background. The
    // controls start 14 and 16 pixels down; the title and the top frame line
    // lie above that, the other frame lines within 2 pixels of the edge.
    int index = 0;
    for (HWND group : parts.groups) {
        ++index;
        RECT inner = systest::WindowRectOnScreen(group);
        inner.left += 3;
        inner.right -= 3;
        inner.bottom -= 3;
        inner.top += 16;
        const Tally interior = Count(shot, inner, VisibleChildren(group), face, old);
        if (interior.all == 0 || interior.face != interior.all)
            problems += Describe("interior of group box " + std::to_string(index), interior, face, old);
    }

    // A label's background shows all around its text. Black letters are
    // anti-aliased into the background, so not every pixel is the face colour,
    // but none can be the old one, and most of the label is background.
    index = 0;
    for (HWND label : parts.labels) {
        ++index;
        const Tally t = Count(shot, systest::WindowRectOnScreen(label), {}, face, old);
        if (t.old != 0 || t.face * 2 < t.all)
            problems += Describe("label " + std::to_string(index) + " (" +
                                     std::to_string(systest::WindowTextW(label).size()) + " characters)",
                                 t, face, old);
    }
    return problems;
}

}  // namespace facecolour
