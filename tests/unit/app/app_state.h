// Shared set-up of the application tests: the state as at power-up, and ways to fill it.
#pragma once

#include "app/app_globals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Every global of the application as at power-up, and an empty recording console.
void reset_app_state();

// Puts `tokens` into str[0], str[1], ... as a token batch would.
void load_batch(std::initializer_list<const char*> tokens);

// The sentences of the examples the tests share.
inline constexpr const char* example_gga =
    "$GPGGA,215030.00,3412.5000,N,00905.2500,E,1,07,1.2,123.4,M,-5.6,M,,*7D";
inline constexpr const char* example_rmc =
    "$GPRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*65";
inline constexpr const char* example_rmc_with_status =
    "$GPRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A,V*1F";
inline constexpr const char* example_vtg = "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2F";
inline constexpr const char* example_vtg_without_mode = "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K*42";

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_app_state(); }
};
