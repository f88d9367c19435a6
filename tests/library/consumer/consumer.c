/* A program built against an installed libqvcorrector. */
#include <stdio.h>

#include <qvcorrector.h>

int main(void)
{
    if (QVCorrectorVersion() != QV_VERSION_NUMBER) {
        fprintf(stderr, "header and library disagree on the version\n");
        return 1;
    }
    return 0;
}
