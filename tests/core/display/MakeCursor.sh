#!/bin/sh
# Writes a 16 x 16 monochrome cursor file for the cursor tests: the file header, its one
# entry, then the image (bitmap header with the height of both masks, two colours, XOR and
# AND masks of 16 rows of 4 bytes).
out=$1
{
    printf '\000\000\002\000\001\000'
    printf '\020\020\000\000\000\000\000\000\260\000\000\000\026\000\000\000'
    printf '\050\000\000\000\020\000\000\000\040\000\000\000\001\000\001\000'
    printf '\000\000\000\000\200\000\000\000\000\000\000\000\000\000\000\000'
    printf '\000\000\000\000\000\000\000\000'
    printf '\000\000\000\000\377\377\377\000'
    i=0
    while [ $i -lt 16 ]; do printf '\017\360\000\000'; i=$((i + 1)); done
    i=0
    while [ $i -lt 16 ]; do printf '\360\017\377\377'; i=$((i + 1)); done
} >"$out"
