#include "tests/windows/control_table.h"

#include "app/window_classes.h"
#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"

namespace controls {

const ControlRow kRows[kRowCount] = {
    {"标签6", Kind::Label, kFiguresGroup, {16, 87, 60, 16}, Text::Fixed, L"可用分页数", true},
    {"未分页显示", Kind::Label, kFiguresGroup, {94, 87, 61, 16}, Text::Figure, nullptr, true},
    {"标签5", Kind::Label, kFiguresGroup, {16, 72, 60, 16}, Text::Fixed, L"总分页数", true},
    {"分页数显示", Kind::Label, kFiguresGroup, {94, 72, 61, 16}, Text::Figure, nullptr, true},
    {"虚拟总数显示", Kind::Label, kFiguresGroup, {93, 42, 61, 16}, Text::Figure, nullptr, true},
    {"虚拟可用数显示", Kind::Label, kFiguresGroup, {93, 57, 61, 16}, Text::Figure, nullptr, true},
    {"标签4", Kind::Label, kFiguresGroup, {15, 57, 60, 16}, Text::Fixed, L"虚拟可用数", true},
    {"可用数显示", Kind::Label, kFiguresGroup, {74, 28, 80, 16}, Text::Figure, nullptr, true},
    {"总数显示", Kind::Label, kFiguresGroup, {74, 14, 80, 16}, Text::Figure, nullptr, true},
    {"标签3", Kind::Label, kFiguresGroup, {15, 42, 58, 16}, Text::Fixed, L"虚拟总数", true},
    {"标签2", Kind::Label, kFiguresGroup, {15, 28, 58, 16}, Text::Fixed, L"可用数", true},
    {"标签1", Kind::Label, kFiguresGroup, {15, 14, 58, 16}, Text::Fixed, L"总数", true},
    {"内存百分", Kind::Label, kUsageGroup, {14, 82, 89, 13}, Text::Load, nullptr, true},
    {"时钟1", Kind::Timer, kMain, {48, 16, 112, 96}, Text::None, nullptr, false},
    {"内存使用显示", Kind::Canvas, kUsageGroup, {9, 16, 98, 84}, Text::None, nullptr, true},
    {"分组框", Kind::GroupBox, kMain, {8, 8, 116, 110}, Text::Fixed, L"内存使用", true},
    {"分组框1", Kind::GroupBox, kMain, {135, 8, 166, 110}, Text::Fixed, L"物理/虚拟内存(K)", true},
};

const char* ClassOf(Kind kind)
{
    switch (kind) {
    case Kind::Window:
        return window_class::kMainWindow;
    case Kind::GroupBox:
        return "BUTTON";
    case Kind::Label:
        return window_class::kLabel;
    case Kind::Canvas:
        return window_class::kCanvas;
    case Kind::Timer:
        return window_class::kTimer;
    }
    return "";
}

std::vector<std::string> FixedTextsGbk()
{
    std::vector<std::string> texts = {systest::kCaptionGbk};
    for (const ControlRow& row : kRows)
        if (row.text == Text::Fixed)
            texts.push_back(systest::Gbk(row.caption));
    return texts;
}

bool ParseFigure(const std::string& text, unsigned long long* value)
{
    // Twenty digits would no longer fit the value: no figure of a 64-bit
    // count has them.
    if (text.empty() || text.size() > 19 || (text[0] == '0' && text.size() > 1))
        return false;
    if (text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (value)
        *value = std::stoull(text);
    return true;
}

bool ParseLoad(const std::string& text, unsigned long long* value)
{
    const size_t n = text.size();
    return n > 2 && text.compare(n - 2, 2, " %") == 0 && ParseFigure(text.substr(0, n - 2), value);
}

namespace {

std::string Describe(HWND hwnd)
{
    return systest::Narrow(systest::ClassName(hwnd)) + " at " + probe::ToString(probe::PlaceInParent(hwnd));
}

}  // namespace

std::string CaptionProblem(const ControlRow& row, const std::string& actual)
{
    switch (row.text) {
    case Text::Fixed: {
        std::string expected = systest::Gbk(row.caption);
        return actual == expected ? "" : "caption " + probe::Escaped(actual) + ", expected " + probe::Escaped(expected);
    }
    case Text::Figure:
        return ParseFigure(actual) ? "" : "figure " + probe::Escaped(actual) + " is not a decimal number";
    case Text::Load:
        return ParseLoad(actual) ? "" : "load " + probe::Escaped(actual) + " is not \"<number> %\"";
    case Text::None:
        return actual.empty() ? "" : "unexpected text " + probe::Escaped(actual);
    }
    return "";
}

int IdentifyChild(HWND child, int parentRow)
{
    for (int i = 0; i < kRowCount; ++i)
        if (kRows[i].parent == parentRow && systest::SameClass(child, ClassOf(kRows[i].kind)) &&
            probe::PlaceInParent(child) == kRows[i].place)
            return i;
    return -1;
}

std::vector<HWND> ResolveRows(HWND window)
{
    std::vector<HWND> handles(kRowCount, nullptr);
    // Parents come later in the list than their children: resolve backwards.
    for (int i = kRowCount - 1; i >= 0; --i) {
        HWND parent = kRows[i].parent == kMain ? window : handles[kRows[i].parent];
        if (!parent)
            continue;
        for (HWND child : probe::ChildrenTopFirst(parent))
            if (IdentifyChild(child, kRows[i].parent) == i)
                handles[i] = child;
    }
    return handles;
}

std::vector<std::string> ExpectedChildren(int parentRow)
{
    std::vector<std::string> names;
    for (const ControlRow& row : kRows)
        if (row.parent == parentRow)
            names.push_back(row.name);
    return names;
}

std::vector<std::string> ActualChildren(HWND parentHwnd, int parentRow)
{
    std::vector<std::string> names;
    for (HWND child : probe::ChildrenTopFirst(parentHwnd)) {
        int row = IdentifyChild(child, parentRow);
        names.push_back(row >= 0 ? kRows[row].name : "unknown " + Describe(child));
    }
    return names;
}

}  // namespace controls
