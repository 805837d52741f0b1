// Texts of the fatal-error report, in code page 936, and the two small
// operations that put them together. No Windows needed, so no allocation
// either: a report about failed allocation must not itself allocate.
#pragma once
#include <cstddef>

namespace error_text {
extern const char kBoxCaption[];        // 错误
extern const char kWindowLoadFailed[];  // 载入启动窗口失败
extern const char kAllocationFailed[];  // 分配 %d 字节内存失败!
extern const char kExportNotFound[];    // 无法找到指定DLL库文件中的输出命令“%s”
}  // namespace error_text

// Copies pattern into buffer with its first "%d" or "%s" replaced by
// argument; the result is cut to fit and always zero-terminated. Returns the
// length written.
std::size_t SubstituteArgument(char* buffer, std::size_t capacity, const char* pattern, const char* argument);

// The error box's text: the fixed opening line, an empty line, then the
// message after its heading. Cut to fit, always zero-terminated.
std::size_t ComposeErrorBoxText(char* buffer, std::size_t capacity, const char* message);
