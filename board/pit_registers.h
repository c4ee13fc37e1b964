// The periodic interval timer in the system controller: a 20-bit counter at master clock / 16
// that wraps at PIV and counts its wraps in PICNT.
#pragma once

#include <stdint.h>

// ---- PIT: periodic interval timer, 0xFFFFFD30 ----
constexpr uint32_t PIT_BASE = 0xFFFFFD30;
constexpr uint32_t PIT_MR = PIT_BASE + 0x00;   // mode: PIV, PITEN, PITIEN
constexpr uint32_t PIT_SR = PIT_BASE + 0x04;   // status: PITS
constexpr uint32_t PIT_PIVR = PIT_BASE + 0x08; // value; reading it clears PICNT and PITS
constexpr uint32_t PIT_PIIR = PIT_BASE + 0x0C; // image: the same value, read without effect

constexpr uint32_t PIT_MR_PIV_MASK = 0xFFFFF; // the period is PIV + 1 ticks of MCK / 16
constexpr uint32_t PIT_MR_PITEN = 1u << 24;
constexpr uint32_t PIT_MR_PITIEN = 1u << 25;
constexpr uint32_t PIT_SR_PITS = 1u << 0; // PICNT has counted since PIT_PIVR was last read
constexpr uint32_t PIT_PIVR_CPIV_MASK = 0xFFFFF;
constexpr uint32_t PIT_PIVR_PICNT_SHIFT = 20;
constexpr uint32_t PIT_PIVR_PICNT_MASK = 0xFFFu << PIT_PIVR_PICNT_SHIFT;
// The master clock ticks per counter step.
constexpr uint32_t PIT_PRESCALER = 16;
