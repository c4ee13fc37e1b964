// PDC channel model. Covers byte transfers: each received character written at the receive
// pointer through the system memory, each character to send read at the transmit pointer; the
// pointer incremented and the counter decremented per character; at a counter of 0 the next
// pointer and counter loaded (the next counter then reads 0); ENDRX/ENDTX set when a counter
// reaches 0 and cleared by a write of either counter of the direction; RXBUFF/TXBUFE while
// both counters of the direction are 0; enable and disable through PERIPH_PTCR. Not modelled:
// half-word and word transfers (the USART moves bytes), the interrupt lines.
#include "pdc.h"

namespace sim {

void Pdc::write(uint32_t offset, uint32_t value) {
    const uint32_t count = value & PERIPH_COUNTER_MASK;
    switch (offset) {
    case PERIPH_RCR:
    case PERIPH_RNCR:
        reg_[offset] = count;
        endrx_ = false;
        return;
    case PERIPH_TCR:
    case PERIPH_TNCR:
        reg_[offset] = count;
        endtx_ = false;
        return;
    // PERIPH_PTSR shows the enables; a disable written with an enable wins.
    case PERIPH_PTCR: {
        uint32_t& enabled = reg_[PERIPH_PTSR];
        if (value & PERIPH_PTCR_RXTEN) enabled |= PERIPH_PTSR_RXTEN;
        if (value & PERIPH_PTCR_RXTDIS) enabled &= ~PERIPH_PTSR_RXTEN;
        if (value & PERIPH_PTCR_TXTEN) enabled |= PERIPH_PTSR_TXTEN;
        if (value & PERIPH_PTCR_TXTDIS) enabled &= ~PERIPH_PTSR_TXTEN;
        return;
    }
    default: // the pointers
        reg_[offset] = value;
    }
}

void Pdc::advance(uint32_t& pointer, uint32_t& counter, uint32_t& next_pointer,
                  uint32_t& next_counter, bool& end, const char* direction) {
    ++pointer;
    if (--counter != 0) return;
    end = true;
    if (next_counter == 0) {
        context_.log(name_, EventWhat::dma_buffers_done, 0, direction);
        return;
    }
    pointer = next_pointer;
    counter = next_counter;
    next_counter = 0;
    context_.log(name_, EventWhat::dma_buffer_end, counter, direction);
}

void Pdc::store(uint8_t byte) {
    SystemMemory* memory = context_.memory();
    const uint32_t address = reg_[PERIPH_RPR];
    if (memory == nullptr || !memory->write8(address, byte))
        context_.halt(std::string(name_) + ": DMA receive write to " + hex32(address) +
                      ", where no RAM answers");
    context_.take_bus(receive_bus_cycles);
    advance(reg_[PERIPH_RPR], reg_[PERIPH_RCR], reg_[PERIPH_RNPR], reg_[PERIPH_RNCR], endrx_,
            "receive");
}

std::optional<uint8_t> Pdc::fetch() {
    const SystemMemory* memory = context_.memory();
    const uint32_t address = reg_[PERIPH_TPR];
    const std::optional<uint8_t> byte = memory ? memory->read8(address) : std::nullopt;
    if (!byte) {
        context_.halt(std::string(name_) + ": DMA transmit read at " + hex32(address) +
                      ", where no memory answers");
        return std::nullopt;
    }
    context_.take_bus(transmit_bus_cycles);
    advance(reg_[PERIPH_TPR], reg_[PERIPH_TCR], reg_[PERIPH_TNPR], reg_[PERIPH_TNCR], endtx_,
            "transmit");
    return byte;
}

uint32_t Pdc::status() const {
    return (endrx_ ? US_CSR_ENDRX : 0) | (endtx_ ? US_CSR_ENDTX : 0) |
           (reg_[PERIPH_RCR] == 0 && reg_[PERIPH_RNCR] == 0 ? US_CSR_RXBUFF : 0) |
           (reg_[PERIPH_TCR] == 0 && reg_[PERIPH_TNCR] == 0 ? US_CSR_TXBUFE : 0);
}

} // namespace sim
