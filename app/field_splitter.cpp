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
        if (pdest == nullptr) return;
        // A field longer than a row is cut so that the row and its NUL stay inside the table.
        size_t length = static_cast<size_t>(pdest - ptemp1);
        if (length > FIELD_SIZE - 1) length = FIELD_SIZE - 1;
        strncpy(table[i], ptemp1, length);
        table[i][length] = '\0';
    }
}
