// State of the GPS status application: the token batch, the sentence positions, the field
// tables, the splitter pointers, the scratch strings, the decoded values and the line buffer.
// All of it is static and zero at power-up except the positions, which start at 10.
#pragma once

constexpr int BATCH_TOKENS = 7; // tokens read per pass
constexpr int TOKEN_SIZE = 200; // a token of up to 199 characters and its NUL
constexpr int FIELD_SIZE = 20;  // a field of up to 19 characters and its NUL
constexpr int NO_POSITION = 10; // a sentence position naming no buffer of str

extern char str[BATCH_TOKENS][TOKEN_SIZE];
extern int GGA; // position of the last $GPGGA token, NO_POSITION until one is seen
extern int VTG; // position of the last $GPVTG token
extern int RMC; // position of the last $GPRMC token
extern int i;   // loop counter shared by the classification and the comma splitter

extern char GPRMC[13][FIELD_SIZE];
extern char GPGGA[15][FIELD_SIZE];
extern char GPVTG[10][FIELD_SIZE];

extern char* ptemp1; // start of the current field
extern char* ptemp2; // comma in front of the current field
extern char* pdest;  // comma behind the current field

extern char str_temp2[FIELD_SIZE]; // time pairs, then the longitude minutes
extern char str_temp3[FIELD_SIZE]; // latitude degrees, then the latitude minutes
extern char str_temp4[FIELD_SIZE]; // longitude degrees

extern int UTC_hh; // local time of day shown: UTC of $GPRMC moved by +3 h 30 min
extern int UTC_mm;
extern int UTC_ss;
extern int Latitude_Deg;
extern float Latitude_Mnt;
extern int Longitude_Deg;
extern float Longitude_Mnt;
extern float Height_Sea;
extern float Geo_Height;
extern float Speed_Kmh;
extern float Speed_Knot;
extern float True_Course;
extern float Magnetic_Course;

extern char lcd_buffer[150]; // the page line being drawn
