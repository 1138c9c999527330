#include "annotate/annotation_list.h"

void clear_annotations() {}
void print_annotations() {}
void free_annotations() {}
