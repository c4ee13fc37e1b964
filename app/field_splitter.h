// The comma splitter: cuts one sentence token into rows of a field table.
#pragma once

#include "app/app_globals.h"

// Row k receives the field after the (k+1)-th comma of `token`, for k from 0 up to `rows` - 1,
// cut to FIELD_SIZE - 1 characters. The last field ends at the '*' of the checksum, or at the
// token's end when there is none: it is a field like the others (an RMC's mode letter, an older
// VTG's K). Rows the sentence does not reach keep their text.
void split_fields(char* token, char (*table)[FIELD_SIZE], int rows);
