/* Pictures in and out of layers: image files, 32-bit BMP, frame capture and tone correction.

   Threads: the functions that take a layer follow the layers' rule (BrackwenLayer.h): call them
   from UpdateFrame or Initialize, or from another thread while holding RootLayerLock. Files are
   read and written through the engine's streams (BrackwenStream.h). None of them throws. */
#ifndef BRACKWEN_IMAGE_H
#define BRACKWEN_IMAGE_H

#include "BrackwenApi.h"
#include "BrackwenLayer.h"
#include "BrackwenStream.h"

BRACKWEN_EXTERN_C_BEGIN

/* Loads the image file at path (read through the engine's files) into layer. The layer
   loads it itself when it can; otherwise ".bmp", ".png", ".jpg" and ".tga" (any letter case)
   are decoded here. ".mpg" and ".avi" go to the layer as movies and give its answer.
   1 when loaded, else 0; a file that cannot be decoded leaves the layer as it was. */
int32_t BRACKWEN_CALL LoadImageLayer(LayerRecord* layer, const wchar_t* path);
/* Decodes the rest of stream from its current position into layer, which is re-created at
   the picture's size. 1 when loaded, else 0 with the layer as it was. The stream stays the
   caller's and is left where reading ended. */
int32_t BRACKWEN_CALL LoadImageLayerFromStream(LayerRecord* layer, StreamHandle* stream);

/* Writes layer as a 32-bit BMP file at path in the game folder, created or replaced. 1 when
   the whole file was written, else 0; a layer without a picture leaves the file alone. */
int32_t BRACKWEN_CALL SaveImageLayer(LayerRecord* layer, const wchar_t* path);
/* Writes layer as a 32-bit BMP at the stream's current position. 1 when all of it was
   written, else 0. The stream stays the caller's. */
int32_t BRACKWEN_CALL SaveImageLayerToStream(LayerRecord* layer, StreamHandle* stream);

/* Asks for the frame being drawn to be captured into the root layer when it is finished: the
   picture is written as a BMP to "/temp/CreateFromBackBuffer_Tmp.bmp" (OpenTemporary's area)
   and loaded into the root layer, both at the end of that frame. Under GDI buffering the
   capture keeps the blank picture it was made with: save the root layer itself instead. Any
   thread, with or without RootLayerLock; several calls within one frame make one capture. */
void BRACKWEN_CALL GetFrameImage(void);

/* Shifts hue (degrees), saturation and value (fractions of 1) of every pixel of layer in
   place, keeping each pixel's alpha. Always 0, also when the layer has no pixels to reach. */
int32_t BRACKWEN_CALL ToneCorrectionLayer(LayerRecord* layer, float hue, float saturation,
                                          float value);

/* The BMP that SaveImageLayer writes: file header, BITMAPINFOHEADER, then the rows bottom-up,
   4 bytes per pixel (blue, green, red, alpha). */
#define LAYER_BMP_FILE_HEADER_SIZE 14
#define LAYER_BMP_INFO_HEADER_SIZE 40
#define LAYER_BMP_PIXEL_OFFSET 54

BRACKWEN_EXTERN_C_END

#endif
