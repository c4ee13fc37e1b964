// Comma splitter over the file-scope pointers ptemp1, ptemp2 and pdest.
#include "app/field_splitter.h"

#include <string.h>

void split_fields(char* token, char (*table)[FIELD_SIZE], int rows) {
    ptemp1 = token;
    for (i = 0; i < rows; ++i) {
        ptemp2 = strchr(ptemp1, ',');
        if (ptemp2 == nullptr) return;
        ptemp1 = ptemp2 + 1;
        pdest = strchr(ptemp1, ',');
        // Receivers end a sentence on a field of their own (an RMC's mode letter, an older
        // VTG's K unit) with no comma behind it: it runs up to the checksum's '*', or to the
        // token's end when the sentence carries no checksum.
        if (pdest == nullptr) pdest = strchr(ptemp1, '*');
        if (pdest == nullptr) pdest = ptemp1 + strlen(ptemp1);
        // A field longer than a row is cut so that the row and its NUL stay inside the table.
        size_t length = static_cast<size_t>(pdest - ptemp1);
        if (length > FIELD_SIZE - 1) length = FIELD_SIZE - 1;
        strncpy(table[i], ptemp1, length);
        table[i][length] = '\0';
    }
}
