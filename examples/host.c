/*
 * A small host program: walks the library's main road using only the
 * exported header.
 */
#include <stdio.h>

#include <qvcorrector.h>

int main(void)
{
    const uint32_t version = QVCorrectorVersion();
    printf("libqvcorrector %u.%u.%u.%u\n", (unsigned)(version >> 24),
           (unsigned)((version >> 16) & 0xFFu), (unsigned)((version >> 8) & 0xFFu),
           (unsigned)(version & 0xFFu));
    return 0;
}
