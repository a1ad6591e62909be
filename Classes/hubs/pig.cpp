/*
 * Builds the second kind of lock through the shared factory.
 */
#include "hubs/pig.h"

pig* pig::gameWithName(const char* path, int w, int h) { return build<pig>(path, w, h); }
