/* Compiles the exported header as strict C99: the build fails if it is not. */
#include <qvcorrector.h>

int qv_c99_header_check(void) { return (int)sizeof(MeasuredValue); }
