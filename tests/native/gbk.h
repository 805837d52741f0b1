// Converts UTF-8 test literals to the code page 936 bytes the program uses:
// through iconv on Linux, through the system's own converters on Windows
// (code page 936 converts there whatever the system's own code page is).
#pragma once
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <stdexcept>
#include <string>

#ifdef _WIN32
inline std::string Gbk(const std::string& utf8)
{
    if (utf8.empty())
        return std::string();
    const int size = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &text[0], wide);
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0)
        throw std::runtime_error("no GBK converter");
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), wide, &out[0], bytes, nullptr, &lossy);
    if (lossy)
        throw std::runtime_error("not representable in GBK: " + utf8);
    return out;
}
#else
inline std::string Gbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no GBK converter");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        throw std::runtime_error("not representable in GBK: " + utf8);
    out.resize(out.size() - outLeft);
    return out;
}
#endif
