// Storage of the application's state (declared in app_globals.h).
#include "app/app_globals.h"

char str[BATCH_TOKENS][TOKEN_SIZE];
int GGA = NO_POSITION;
int VTG = NO_POSITION;
int RMC = NO_POSITION;
int i;

char GPRMC[13][FIELD_SIZE];
char GPGGA[15][FIELD_SIZE];
char GPVTG[10][FIELD_SIZE];

char* ptemp1;
char* ptemp2;
char* pdest;

char str_temp2[FIELD_SIZE];
char str_temp3[FIELD_SIZE];
char str_temp4[FIELD_SIZE];

int UTC_hh;
int UTC_mm;
int UTC_ss;
int Latitude_Deg;
float Latitude_Mnt;
int Longitude_Deg;
float Longitude_Mnt;
float Height_Sea;
float Geo_Height;
float Speed_Kmh;
float Speed_Knot;
float True_Course;
float Magnetic_Course;

char lcd_buffer[150];
