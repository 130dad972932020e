#include "TextTarget.h"

#include <windows.h>

namespace {

intptr_t Invoke(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0) {
    return layer->Invoke ? layer->Invoke(layer, command, a, b) : 0;
}

int32_t Size(LayerRecord* layer, LayerGetIntFunction LayerRecord::*slot) {
    return layer->*slot ? (layer->*slot)(layer) : 0;
}

} // namespace

TextTarget::TextTarget(LayerRecord* layer) : layer_(layer) {
    int32_t width = 0;
    int32_t height = 0;
    Invoke(layer_, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&width),
           reinterpret_cast<intptr_t>(&height));
    const bool heldAlready = width > 0 && height > 0;
    int32_t pitch = 0;
    int32_t format = 0;
    intptr_t bits = 0;
    if (heldAlready) {
        // A lock the script holds is drawn into through its rows and left open; asking for
        // it again would only be refused.
        const auto rows = reinterpret_cast<uint8_t* const*>(
            Invoke(layer_, LAYER_COMMAND_GET_LINE_BUFFER, reinterpret_cast<intptr_t>(&pitch),
                   reinterpret_cast<intptr_t>(&format)));
        bits = rows ? reinterpret_cast<intptr_t>(rows[0]) : 0;
    } else {
        bits = Invoke(layer_, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                      reinterpret_cast<intptr_t>(&format));
        locked_ = bits != 0;
    }
    if (!bits) {
        OpenRows();
        return;
    }
    Invoke(layer_, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&width),
           reinterpret_cast<intptr_t>(&height));
    bits_ = reinterpret_cast<uint8_t*>(bits);
    pitch_ = pitch;
    format_ = static_cast<D3DFORMAT>(format);
    width_ = width;
    height_ = height;
}

TextTarget::~TextTarget() {
    if (locked_)
        Invoke(layer_, LAYER_COMMAND_UNLOCK);
}

bool TextTarget::OpenRows() {
    uint8_t** rows = reinterpret_cast<uint8_t**>(Invoke(layer_, LAYER_COMMAND_GET_LINE_BUFFER));
    const int32_t width = Size(layer_, &LayerRecord::GetWidth);
    const int32_t height = Size(layer_, &LayerRecord::GetHeight);
    if (!rows || !rows[0] || width <= 0 || height <= 0)
        return false;
    // The rasteriser needs one pitch; a table whose rows are placed otherwise is not drawn on.
    const ptrdiff_t pitch = height > 1 ? rows[1] - rows[0] : static_cast<ptrdiff_t>(width) * 4;
    if (pitch < static_cast<ptrdiff_t>(width) * 4 || pitch > INT32_MAX)
        return false;
    for (int32_t i = 1; i < height; ++i) {
        if (rows[i] != rows[0] + i * pitch)
            return false;
    }
    // GDI may still be writing into a DIB section.
    GdiFlush();
    bits_ = rows[0];
    pitch_ = static_cast<int32_t>(pitch);
    format_ = D3DFMT_A8R8G8B8;
    width_ = width;
    height_ = height;
    return true;
}

bool TextTarget::Fill(uint32_t colour) {
    if (!bits_ || width_ <= 0 || height_ <= 0 || pitch_ / 4 < width_)
        return false;
    if (format_ != D3DFMT_A8R8G8B8 && format_ != D3DFMT_X8R8G8B8)
        return false;
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * pitch_);
        for (int32_t x = 0; x < width_; ++x)
            row[x] = colour;
    }
    return true;
}
