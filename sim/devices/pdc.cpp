// PDC channel model. Covers byte transfers: each received character written at the receive
// pointer through the system memory, each character to send read at the transmit pointer; the
// pointer incremented and the counter decremented per character; at a counter of 0 the next
// pointer and counter loaded (the next counter then reads 0); ENDRX/ENDTX set when a counter
// reaches 0 and cleared by a write of either counter of the direction; RXBUFF/TXBUFE while
// both counters of the direction are 0; enable and disable through PERIPH_PTCR. Not modelled:
// half-word and word transfers (the USART moves bytes), the interrupt lines.
#include "pdc.h"

namespace sim {

void Pdc::reset() {
    rpr_ = rcr_ = rnpr_ = rncr_ = 0;
    tpr_ = tcr_ = tnpr_ = tncr_ = 0;
    rx_on_ = tx_on_ = false;
    endrx_ = endtx_ = false;
}

uint32_t Pdc::read(uint32_t offset) const {
    switch (offset) {
    case PERIPH_RPR:
        return rpr_;
    case PERIPH_RCR:
        return rcr_;
    case PERIPH_TPR:
        return tpr_;
    case PERIPH_TCR:
        return tcr_;
    case PERIPH_RNPR:
        return rnpr_;
    case PERIPH_RNCR:
        return rncr_;
    case PERIPH_TNPR:
        return tnpr_;
    case PERIPH_TNCR:
        return tncr_;
    case PERIPH_PTSR:
        return (rx_on_ ? PERIPH_PTSR_RXTEN : 0) | (tx_on_ ? PERIPH_PTSR_TXTEN : 0);
    default:
        throw SimError(std::string(name_) + ": no PDC register at offset " + hex32(offset));
    }
}

void Pdc::write(uint32_t offset, uint32_t value) {
    const uint32_t count = value & PERIPH_COUNTER_MASK;
    switch (offset) {
    case PERIPH_RPR:
        rpr_ = value;
        return;
    case PERIPH_RCR:
        rcr_ = count;
        endrx_ = false;
        return;
    case PERIPH_TPR:
        tpr_ = value;
        return;
    case PERIPH_TCR:
        tcr_ = count;
        endtx_ = false;
        return;
    case PERIPH_RNPR:
        rnpr_ = value;
        return;
    case PERIPH_RNCR:
        rncr_ = count;
        endrx_ = false;
        return;
    case PERIPH_TNPR:
        tnpr_ = value;
        return;
    case PERIPH_TNCR:
        tncr_ = count;
        endtx_ = false;
        return;
    case PERIPH_PTCR:
        // A disable written with an enable wins.
        if (value & PERIPH_PTCR_RXTEN) rx_on_ = true;
        if (value & PERIPH_PTCR_RXTDIS) rx_on_ = false;
        if (value & PERIPH_PTCR_TXTEN) tx_on_ = true;
        if (value & PERIPH_PTCR_TXTDIS) tx_on_ = false;
        return;
    default:
        throw SimError(std::string(name_) + ": no PDC register at offset " + hex32(offset));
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
    if (memory == nullptr || !memory->write8(rpr_, byte))
        context_.halt(std::string(name_) + ": DMA receive write to " + hex32(rpr_) +
                      ", where no RAM answers");
    context_.take_bus(receive_bus_cycles);
    advance(rpr_, rcr_, rnpr_, rncr_, endrx_, "receive");
}

std::optional<uint8_t> Pdc::fetch() {
    const SystemMemory* memory = context_.memory();
    const std::optional<uint8_t> byte = memory ? memory->read8(tpr_) : std::nullopt;
    if (!byte) {
        context_.halt(std::string(name_) + ": DMA transmit read at " + hex32(tpr_) +
                      ", where no memory answers");
        return std::nullopt;
    }
    context_.take_bus(transmit_bus_cycles);
    advance(tpr_, tcr_, tnpr_, tncr_, endtx_, "transmit");
    return byte;
}

uint32_t Pdc::status() const {
    return (endrx_ ? US_CSR_ENDRX : 0) | (endtx_ ? US_CSR_ENDTX : 0) |
           (rcr_ == 0 && rncr_ == 0 ? US_CSR_RXBUFF : 0) |
           (tcr_ == 0 && tncr_ == 0 ? US_CSR_TXBUFE : 0);
}

} // namespace sim
