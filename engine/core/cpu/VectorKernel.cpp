/*
 * Asks the processor through compiler builtins which kernels it can run and resolves Automatic to
 * the widest; a kernel named outright is passed through without checking the processor.
 */
#include "cpu/VectorKernel.h"

#include <initializer_list>

bool ProcessorHas(VectorKernel kernel) {
    switch (kernel) {
    case VectorKernel::Avx2:
        return __builtin_cpu_supports("avx2");
    case VectorKernel::Sse2:
        return __builtin_cpu_supports("sse2");
    default:
        return true;
    }
}

VectorKernel Resolved(VectorKernel kernel) {
    if (kernel != VectorKernel::Automatic)
        return kernel;
    for (VectorKernel widest : {VectorKernel::Avx2, VectorKernel::Sse2})
        if (ProcessorHas(widest))
            return widest;
    return VectorKernel::Scalar;
}
