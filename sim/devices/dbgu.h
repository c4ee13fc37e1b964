// Model of the AT91SAM7X256 debug unit: its UART is the USARTs' asynchronous subset (the same
// registers at the same offsets, always 8 data bits; the receive and transmit DMA channels at
// +0x100), so a USART model on the DBGU's pins does that work; the chip ID, its extension and
// the force-NTRST register are the DBGU's own. Not modelled: the debug communication channel
// bits (COMMTX, COMMRX) and the interrupt line.
#pragma once

#include "board/regs/dbgu.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/devices/pio.h"
#include "sim/devices/usart.h"

#include <cstdint>

namespace sim {

class Dbgu final : public Device {
  public:
    // port: the PIO with the DBGU's pins (DRXD, DTXD), as peripheral A.
    Dbgu(DeviceContext& context, Pio& port);

    const char* name() const override { return "DBGU"; }
    void reset() override;

    // The UART behind the registers, for the parts on its line (a live line, a trace).
    Usart& uart() { return uart_; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;

    static bool own(uint32_t offset);

    Usart uart_;
};

} // namespace sim
