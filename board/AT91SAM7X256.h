// Register map of the AT91SAM7X256 peripherals this firmware uses: addresses under their
// data-sheet names, as plain constants for reg_read()/reg_write(). Bits as NAME_BIT,
// multi-bit fields as NAME_SHIFT / NAME_MASK.
#pragma once

#include <stdint.h>

// ---- Peripheral identifiers (bit positions in PMC_PCER/PCDR/PCSR) ----
constexpr uint32_t ID_PIOA = 2;
constexpr uint32_t ID_PIOB = 3;
constexpr uint32_t ID_US0 = 6;
constexpr uint32_t ID_US1 = 7;

// ---- AIC: Advanced Interrupt Controller, 0xFFFFF000 ----
constexpr uint32_t AIC_BASE = 0xFFFFF000;
constexpr uint32_t AIC_SMR0 = AIC_BASE + 0x000; // source mode 0..31, 0x000-0x07C
constexpr uint32_t AIC_SVR0 = AIC_BASE + 0x080; // source vector 0..31, 0x080-0x0FC
constexpr uint32_t AIC_IVR = AIC_BASE + 0x100;  // IRQ vector: handler of the current IRQ
constexpr uint32_t AIC_FVR = AIC_BASE + 0x104;  // FIQ vector
constexpr uint32_t AIC_ISR = AIC_BASE + 0x108;
constexpr uint32_t AIC_IPR = AIC_BASE + 0x10C;
constexpr uint32_t AIC_IMR = AIC_BASE + 0x110;
constexpr uint32_t AIC_CISR = AIC_BASE + 0x114;
// 0x118-0x11C reserved
constexpr uint32_t AIC_IECR = AIC_BASE + 0x120;
constexpr uint32_t AIC_IDCR = AIC_BASE + 0x124;
constexpr uint32_t AIC_ICCR = AIC_BASE + 0x128;
constexpr uint32_t AIC_ISCR = AIC_BASE + 0x12C;
constexpr uint32_t AIC_EOICR = AIC_BASE + 0x130;
constexpr uint32_t AIC_SPU = AIC_BASE + 0x134;

// ---- PIO: parallel I/O controllers A (0xFFFFF400) and B (0xFFFFF600) ----
constexpr uint32_t PIOA_BASE = 0xFFFFF400;
constexpr uint32_t PIOB_BASE = 0xFFFFF600;
constexpr uint32_t PIO_PER = 0x00; // PIO enable: pin driven by the PIO controller
constexpr uint32_t PIO_PDR = 0x04; // PIO disable: pin given to a peripheral
constexpr uint32_t PIO_PSR = 0x08; // PIO status
// 0x0C reserved
constexpr uint32_t PIO_OER = 0x10; // output enable
constexpr uint32_t PIO_ODR = 0x14; // output disable
constexpr uint32_t PIO_OSR = 0x18; // output status
// 0x1C reserved
constexpr uint32_t PIO_IFER = 0x20; // glitch input filter enable
constexpr uint32_t PIO_IFDR = 0x24;
constexpr uint32_t PIO_IFSR = 0x28;
// 0x2C reserved
constexpr uint32_t PIO_SODR = 0x30; // set output data
constexpr uint32_t PIO_CODR = 0x34; // clear output data
constexpr uint32_t PIO_ODSR = 0x38; // output data status (the latches)
constexpr uint32_t PIO_PDSR = 0x3C; // pin data status (the levels on the pins)
constexpr uint32_t PIO_IER = 0x40;
constexpr uint32_t PIO_IDR = 0x44;
constexpr uint32_t PIO_IMR = 0x48;
constexpr uint32_t PIO_ISR = 0x4C;
constexpr uint32_t PIO_MDER = 0x50; // multi-driver (open drain) enable
constexpr uint32_t PIO_MDDR = 0x54;
constexpr uint32_t PIO_MDSR = 0x58;
// 0x5C reserved
constexpr uint32_t PIO_PUDR = 0x60; // pull-up disable
constexpr uint32_t PIO_PUER = 0x64; // pull-up enable
constexpr uint32_t PIO_PUSR = 0x68; // pull-up status (1 = pull-up off)
// 0x6C reserved
constexpr uint32_t PIO_ASR = 0x70;  // peripheral A select
constexpr uint32_t PIO_BSR = 0x74;  // peripheral B select
constexpr uint32_t PIO_ABSR = 0x78; // peripheral A/B status (1 = B)
// 0x7C-0x9C reserved
constexpr uint32_t PIO_OWER = 0xA0; // output write enable
constexpr uint32_t PIO_OWDR = 0xA4;
constexpr uint32_t PIO_OWSR = 0xA8;

constexpr uint32_t PIOA_PER = PIOA_BASE + PIO_PER;
constexpr uint32_t PIOA_PDR = PIOA_BASE + PIO_PDR;
constexpr uint32_t PIOA_OER = PIOA_BASE + PIO_OER;
constexpr uint32_t PIOA_ODR = PIOA_BASE + PIO_ODR;
constexpr uint32_t PIOA_SODR = PIOA_BASE + PIO_SODR;
constexpr uint32_t PIOA_CODR = PIOA_BASE + PIO_CODR;
constexpr uint32_t PIOA_ODSR = PIOA_BASE + PIO_ODSR;
constexpr uint32_t PIOA_PDSR = PIOA_BASE + PIO_PDSR;
constexpr uint32_t PIOA_PUDR = PIOA_BASE + PIO_PUDR;
constexpr uint32_t PIOA_PUER = PIOA_BASE + PIO_PUER;
constexpr uint32_t PIOA_ASR = PIOA_BASE + PIO_ASR;
constexpr uint32_t PIOA_BSR = PIOA_BASE + PIO_BSR;

constexpr uint32_t PIOB_PER = PIOB_BASE + PIO_PER;
constexpr uint32_t PIOB_PDR = PIOB_BASE + PIO_PDR;
constexpr uint32_t PIOB_OER = PIOB_BASE + PIO_OER;
constexpr uint32_t PIOB_ODR = PIOB_BASE + PIO_ODR;
constexpr uint32_t PIOB_SODR = PIOB_BASE + PIO_SODR;
constexpr uint32_t PIOB_CODR = PIOB_BASE + PIO_CODR;
constexpr uint32_t PIOB_ODSR = PIOB_BASE + PIO_ODSR;
constexpr uint32_t PIOB_PDSR = PIOB_BASE + PIO_PDSR;
constexpr uint32_t PIOB_PUDR = PIOB_BASE + PIO_PUDR;
constexpr uint32_t PIOB_PUER = PIOB_BASE + PIO_PUER;
constexpr uint32_t PIOB_OWER = PIOB_BASE + PIO_OWER;

// ---- PMC and CKGR: power management and clock generator, 0xFFFFFC00 ----
constexpr uint32_t PMC_BASE = 0xFFFFFC00;
constexpr uint32_t PMC_SCER = PMC_BASE + 0x00; // system clock enable
constexpr uint32_t PMC_SCDR = PMC_BASE + 0x04;
constexpr uint32_t PMC_SCSR = PMC_BASE + 0x08;
// 0x0C reserved
constexpr uint32_t PMC_PCER = PMC_BASE + 0x10; // peripheral clock enable (1 bits only act)
constexpr uint32_t PMC_PCDR = PMC_BASE + 0x14; // peripheral clock disable
constexpr uint32_t PMC_PCSR = PMC_BASE + 0x18; // peripheral clock status
// 0x1C reserved
constexpr uint32_t CKGR_MOR = PMC_BASE + 0x20;  // main oscillator
constexpr uint32_t CKGR_MCFR = PMC_BASE + 0x24; // main clock frequency
// 0x28 reserved
constexpr uint32_t CKGR_PLLR = PMC_BASE + 0x2C; // PLL
constexpr uint32_t PMC_MCKR = PMC_BASE + 0x30;  // master clock
// 0x34-0x3C reserved
constexpr uint32_t PMC_PCK0 = PMC_BASE + 0x40; // programmable clocks 0..3, 0x40-0x4C
constexpr uint32_t PMC_IER = PMC_BASE + 0x60;
constexpr uint32_t PMC_IDR = PMC_BASE + 0x64;
constexpr uint32_t PMC_SR = PMC_BASE + 0x68;
constexpr uint32_t PMC_IMR = PMC_BASE + 0x6C;

constexpr uint32_t CKGR_MOR_MOSCEN = 1u << 0;
constexpr uint32_t CKGR_MOR_OSCBYPASS = 1u << 1;
constexpr uint32_t CKGR_MOR_OSCOUNT_SHIFT = 8;
constexpr uint32_t CKGR_MOR_OSCOUNT_MASK = 0xFFu << 8;

constexpr uint32_t CKGR_PLLR_DIV_SHIFT = 0;
constexpr uint32_t CKGR_PLLR_DIV_MASK = 0xFFu << 0;
constexpr uint32_t CKGR_PLLR_PLLCOUNT_SHIFT = 8;
constexpr uint32_t CKGR_PLLR_PLLCOUNT_MASK = 0x3Fu << 8;
constexpr uint32_t CKGR_PLLR_OUT_SHIFT = 14;
constexpr uint32_t CKGR_PLLR_OUT_MASK = 0x3u << 14;
constexpr uint32_t CKGR_PLLR_MUL_SHIFT = 16;
constexpr uint32_t CKGR_PLLR_MUL_MASK = 0x7FFu << 16;
constexpr uint32_t CKGR_PLLR_USBDIV_SHIFT = 28;
constexpr uint32_t CKGR_PLLR_USBDIV_MASK = 0x3u << 28;

constexpr uint32_t PMC_MCKR_CSS_SHIFT = 0; // 0 slow, 1 main, 3 PLL
constexpr uint32_t PMC_MCKR_CSS_MASK = 0x3u << 0;
constexpr uint32_t PMC_MCKR_PRES_SHIFT = 2; // divide by 2^PRES
constexpr uint32_t PMC_MCKR_PRES_MASK = 0x7u << 2;
constexpr uint32_t PMC_MCKR_CSS_SLOW_CLK = 0u << 0;
constexpr uint32_t PMC_MCKR_CSS_MAIN_CLK = 1u << 0;
constexpr uint32_t PMC_MCKR_CSS_PLL_CLK = 3u << 0;
constexpr uint32_t PMC_MCKR_PRES_CLK = 0u << 2;
constexpr uint32_t PMC_MCKR_PRES_CLK_2 = 1u << 2;

constexpr uint32_t PMC_SR_MOSCS = 1u << 0;
constexpr uint32_t PMC_SR_LOCK = 1u << 2;
constexpr uint32_t PMC_SR_MCKRDY = 1u << 3;

// ---- RSTC: reset controller, 0xFFFFFD00 ----
constexpr uint32_t RSTC_BASE = 0xFFFFFD00;
constexpr uint32_t RSTC_CR = RSTC_BASE + 0x00;
constexpr uint32_t RSTC_SR = RSTC_BASE + 0x04;
constexpr uint32_t RSTC_MR = RSTC_BASE + 0x08;
constexpr uint32_t RSTC_KEY = 0xA5u << 24;
constexpr uint32_t RSTC_MR_URSTEN = 1u << 0;
constexpr uint32_t RSTC_MR_URSTIEN = 1u << 4;
constexpr uint32_t RSTC_MR_ERSTL_SHIFT = 8;
constexpr uint32_t RSTC_MR_ERSTL_MASK = 0xFu << 8;

// ---- WDT: watchdog timer, 0xFFFFFD40 ----
constexpr uint32_t WDT_BASE = 0xFFFFFD40;
constexpr uint32_t WDTC_WDCR = WDT_BASE + 0x00;
constexpr uint32_t WDTC_WDMR = WDT_BASE + 0x04; // writable once after a reset
constexpr uint32_t WDTC_WDSR = WDT_BASE + 0x08;
constexpr uint32_t WDTC_WDMR_WDV_MASK = 0xFFFu << 0;
constexpr uint32_t WDTC_WDMR_WDRSTEN = 1u << 13;
constexpr uint32_t WDTC_WDMR_WDDIS = 1u << 15;
constexpr uint32_t WDTC_WDMR_WDD_SHIFT = 16;

// ---- MC: memory controller, 0xFFFFFF00 ----
constexpr uint32_t MC_BASE = 0xFFFFFF00;
constexpr uint32_t MC_RCR = MC_BASE + 0x00;
constexpr uint32_t MC_ASR = MC_BASE + 0x04;
constexpr uint32_t MC_AASR = MC_BASE + 0x08;
constexpr uint32_t MC_FMR = MC_BASE + 0x60; // flash mode: wait states, FMCN
constexpr uint32_t MC_FCR = MC_BASE + 0x64;
constexpr uint32_t MC_FSR = MC_BASE + 0x68;
constexpr uint32_t MC_FMR_FWS_SHIFT = 8;
constexpr uint32_t MC_FMR_FWS_MASK = 0x3u << 8;
constexpr uint32_t MC_FMR_FWS_0WS = 0u << 8;
constexpr uint32_t MC_FMR_FWS_1WS = 1u << 8;
constexpr uint32_t MC_FMR_FMCN_SHIFT = 16;
constexpr uint32_t MC_FMR_FMCN_MASK = 0xFFu << 16;

// ---- USART0 (0xFFFC0000) and USART1 (0xFFFC4000): offsets from the base ----
constexpr uint32_t USART0_BASE = 0xFFFC0000;
constexpr uint32_t USART1_BASE = 0xFFFC4000;
constexpr uint32_t US_CR = 0x00;   // control
constexpr uint32_t US_MR = 0x04;   // mode
constexpr uint32_t US_IER = 0x08;  // interrupt enable
constexpr uint32_t US_IDR = 0x0C;  // interrupt disable
constexpr uint32_t US_IMR = 0x10;  // interrupt mask
constexpr uint32_t US_CSR = 0x14;  // channel status
constexpr uint32_t US_RHR = 0x18;  // receive holding
constexpr uint32_t US_THR = 0x1C;  // transmit holding
constexpr uint32_t US_BRGR = 0x20; // baud rate generator: CD in bits 15:0
constexpr uint32_t US_RTOR = 0x24; // receiver time-out
constexpr uint32_t US_TTGR = 0x28; // transmitter time-guard
// 0x2C-0x3C reserved
constexpr uint32_t US_FIDI = 0x40; // FI over DI ratio
constexpr uint32_t US_NER = 0x44;  // number of errors
// 0x48 reserved
constexpr uint32_t US_IF = 0x4C; // IrDA filter

constexpr uint32_t US_CR_RSTRX = 1u << 2;
constexpr uint32_t US_CR_RSTTX = 1u << 3;
constexpr uint32_t US_CR_RXEN = 1u << 4;
constexpr uint32_t US_CR_RXDIS = 1u << 5;
constexpr uint32_t US_CR_TXEN = 1u << 6;
constexpr uint32_t US_CR_TXDIS = 1u << 7;
constexpr uint32_t US_CR_RSTSTA = 1u << 8;

constexpr uint32_t US_MR_USCLKS_SHIFT = 4;
constexpr uint32_t US_MR_USCLKS_MCK = 0u << US_MR_USCLKS_SHIFT;
constexpr uint32_t US_MR_CHRL_SHIFT = 6;
constexpr uint32_t US_MR_CHRL_5_BITS = 0u << US_MR_CHRL_SHIFT;
constexpr uint32_t US_MR_CHRL_6_BITS = 1u << US_MR_CHRL_SHIFT;
constexpr uint32_t US_MR_CHRL_7_BITS = 2u << US_MR_CHRL_SHIFT;
constexpr uint32_t US_MR_CHRL_8_BITS = 3u << US_MR_CHRL_SHIFT;
constexpr uint32_t US_MR_SYNC = 1u << 8;
constexpr uint32_t US_MR_PAR_SHIFT = 9;
constexpr uint32_t US_MR_PAR_EVEN = 0u << US_MR_PAR_SHIFT;
constexpr uint32_t US_MR_PAR_ODD = 1u << US_MR_PAR_SHIFT;
constexpr uint32_t US_MR_PAR_NONE = 4u << US_MR_PAR_SHIFT;
constexpr uint32_t US_MR_NBSTOP_SHIFT = 12;
constexpr uint32_t US_MR_NBSTOP_1_BIT = 0u << US_MR_NBSTOP_SHIFT;
constexpr uint32_t US_MR_CHMODE_SHIFT = 14;
constexpr uint32_t US_MR_CHMODE_NORMAL = 0u << US_MR_CHMODE_SHIFT;
constexpr uint32_t US_MR_OVER = 1u << 19;

constexpr uint32_t US_CSR_RXRDY = 1u << 0;
constexpr uint32_t US_CSR_TXRDY = 1u << 1;
constexpr uint32_t US_CSR_OVRE = 1u << 5;
constexpr uint32_t US_CSR_FRAME = 1u << 6;
constexpr uint32_t US_CSR_PARE = 1u << 7;
constexpr uint32_t US_CSR_TXEMPTY = 1u << 9;

// Pins of USART0 and USART1 on port A, peripheral A function.
constexpr uint32_t PA_RXD0 = 1u << 0;
constexpr uint32_t PA_TXD0 = 1u << 1;
constexpr uint32_t PA_RXD1 = 1u << 5;
constexpr uint32_t PA_TXD1 = 1u << 6;
