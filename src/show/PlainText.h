/* Text put together without the C library's formatted output, whose first use costs
 * zanfor-show (which prints nothing on its way) more than the rest of its request. */
#ifndef ZANFOR_PLAIN_TEXT_H
#define ZANFOR_PLAIN_TEXT_H

#include <stddef.h>

/* Room for any unsigned long long in base 2 and its NUL. */
#define ZANFOR_UNSIGNED_TEXT_SIZE 65

#ifdef __cplusplus
extern "C" {
#endif

/* Writes first and then second to out (size bytes), NUL-ended; first may be out
 * itself, which second then extends. 1 when they fit, else 0 (out then holds nothing
 * certain). */
int zanfor_join(char *out, size_t size, const char *first, const char *second);

/* Writes value in base (2 to 10) to digits, NUL-ended, as printf's %llu or %llo would;
 * gives the number of digits. */
size_t zanfor_unsigned_text(char digits[ZANFOR_UNSIGNED_TEXT_SIZE], unsigned long long value, unsigned base);

#ifdef __cplusplus
}
#endif

#endif
