#pragma once

// Which vector instructions a pixel or byte loop uses: none, SSE2 or AVX2. Automatic stands
// for the widest the processor has; tests name one to try each kernel on one machine.
enum class VectorKernel { Automatic, Scalar, Sse2, Avx2 };

bool ProcessorHas(VectorKernel kernel);
// Automatic becomes the widest kernel the processor has; any other stays as it is.
VectorKernel Resolved(VectorKernel kernel);
