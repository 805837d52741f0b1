#include "tests/windows/screen.h"

#include <algorithm>

#include "tests/windows/files.h"

namespace systest {

namespace {

HBITMAP CreateSection(HDC dc, int width, int height, void** bits)
{
    if (!dc || width <= 0 || height <= 0)
        return nullptr;
    const BITMAPINFO info = TopDown32(width, height);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (!bitmap)
        *bits = nullptr;
    return bitmap;
}

// --- PNG writer: stored (uncompressed) deflate blocks, enough for debugging.
uint32_t Crc32(const uint8_t* data, size_t n)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBe32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, Crc32(body.data(), body.size()));
}

}  // namespace

COLORREF FromDib(uint32_t pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

bool NearInk(COLORREF pixel, COLORREF ink)
{
    auto within = [](int a, int b) { return a - b < 110 && b - a < 110; };
    return within(GetRValue(pixel), GetRValue(ink)) && within(GetGValue(pixel), GetGValue(ink)) &&
           within(GetBValue(pixel), GetBValue(ink));
}

DibSection::DibSection(int width, int height)
    : m_width(width), m_height(height), m_dc(nullptr), m_bitmap(CreateSection(m_dc.Get(), width, height, &m_bits)),
      m_selection(m_dc.Get(), m_bitmap.Get())
{}

COLORREF DibSection::At(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    return FromDib(Bits()[static_cast<size_t>(y) * m_width + x]);
}

COLORREF Screenshot::At(int x, int y) const
{
    const int cx = x - left, cy = y - top;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height)
        return CLR_INVALID;
    return FromDib(pixels[static_cast<size_t>(cy) * width + cx]);
}

Screenshot CaptureRect(const RECT& r)
{
    Screenshot shot;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return shot;
    WindowDC screen(nullptr);
    DibSection copy(width, height);
    if (!screen.Get() || !copy.Valid() || !BitBlt(copy.Dc(), 0, 0, width, height, screen.Get(), r.left, r.top, SRCCOPY))
        return shot;
    GdiFlush();
    shot.left = r.left;
    shot.top = r.top;
    shot.width = width;
    shot.height = height;
    shot.pixels.assign(copy.Bits(), copy.Bits() + static_cast<size_t>(width) * height);
    // The fourth byte is undefined after a blit.
    for (uint32_t& p : shot.pixels)
        p &= 0x00FFFFFF;
    return shot;
}

Screenshot CaptureScreen()
{
    return CaptureRect(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

Screenshot CaptureWindow(HWND hwnd)
{
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return CaptureRect(r);
}

bool Screenshot::SavePng(const std::wstring& path) const
{
    if (empty())
        return false;
    std::vector<uint8_t> raw;  // filter byte 0 + RGB per row
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, width);
    PutBe32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return WriteWholeFile(path, std::string(png.begin(), png.end()));
}

bool Screenshot::SaveBmp(const std::wstring& path) const
{
    if (empty())
        return false;
    BITMAPFILEHEADER fileHeader = {};
    const BITMAPINFOHEADER infoHeader = TopDown32(width, height).bmiHeader;
    const size_t data = pixels.size() * 4;
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(infoHeader);
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + data);
    std::string out(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    out.append(reinterpret_cast<const char*>(&infoHeader), sizeof(infoHeader));
    out.append(reinterpret_cast<const char*>(pixels.data()), data);
    return WriteWholeFile(path, out);
}

}  // namespace systest
