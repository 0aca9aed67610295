/* The qsort libimagequant gets in WebAssembly: the merge sort of the C
 * library the native build runs on (glibc 2.36), comparison for comparison.
 * The library's comparison functions never answer 0 (ties answer 1), so
 * which of two equal palette entries comes first depends on exactly which
 * comparisons a sort makes, not only on its being stable; Emscripten's own
 * qsort orders them otherwise, and the page's palettes would then differ
 * from the native tool's. Built into libimagequant alone
 * (-Dqsort=native_order_qsort); every other caller keeps the C library's. */
#include <stdlib.h>
#include <string.h>

static void merge_sort(char *base, char *scratch, size_t count, size_t size,
                       int (*compare)(const void *, const void *)) {
  if (count < 2) return;
  const size_t left = count / 2;
  merge_sort(base, scratch, left, size, compare);
  merge_sort(base + left * size, scratch, count - left, size, compare);
  char *a = base, *a_end = base + left * size;
  char *b = a_end, *b_end = base + count * size;
  char *out = scratch;
  while (a < a_end && b < b_end) {
    /* Asked as compare(left, right) <= 0, as glibc asks it. */
    if (compare(a, b) <= 0) { memcpy(out, a, size); a += size; }
    else { memcpy(out, b, size); b += size; }
    out += size;
  }
  memcpy(out, a, (size_t)(a_end - a));
  out += a_end - a;
  memcpy(out, b, (size_t)(b_end - b));
  memcpy(base, scratch, count * size);
}

void native_order_qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
void native_order_qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *)) {
  if (count < 2 || size == 0) return;
  char *scratch = malloc(count * size);
  if (!scratch) abort();  /* the library's arrays are small: a palette, a few channels */
  merge_sort(base, scratch, count, size, compare);
  free(scratch);
}
