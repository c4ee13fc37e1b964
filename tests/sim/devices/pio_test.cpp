// PIO model: where a pin's level comes from, what the port publishes, and PDSR's clock.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"
#include "tests/sim/support/error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using sim::test::error_text;

constexpr uint32_t pin = 1u << 9;

struct Recorder final : sim::PinListener {
    std::vector<std::pair<uint32_t, uint32_t>> changes; // (changed, levels)
    void pins_changed(uint32_t changed, uint32_t levels) override {
        changes.emplace_back(changed, levels);
    }
};

struct Write {
    uint32_t offset, value;
};

struct LevelCase {
    const char* what;
    std::vector<Write> writes; // to PIOB
    uint32_t outside_mask, outside_levels;
    bool level;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.what;
}

class Level : public testing::TestWithParam<LevelCase> {};

TEST_P(Level, FollowsSource) {
    sim::Board board;
    std::vector<std::string> log;
    board.set_log([&](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    board.bus().write32(PMC_PCER, 1u << ID_PIOB);
    for (const Write& w : GetParam().writes)
        board.bus().write32(PIOB_BASE + w.offset, w.value);
    // Only a case with an outside driver drives: the others' levels stand as the stores left
    // them, not as a recomputation would make them.
    if (GetParam().outside_mask != 0)
        board.piob().drive(GetParam().outside_mask, GetParam().outside_levels);
    EXPECT_EQ((board.bus().read32(PIOB_PDSR) & pin) != 0, GetParam().level);
    EXPECT_EQ((board.piob().levels() & pin) != 0, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(
    Pio, Level,
    testing::Values(
        LevelCase{"pulled up after reset", {}, 0, 0, true},
        LevelCase{"output, latch set", {{PIO_OER, pin}, {PIO_SODR, pin}}, 0, 0, true},
        LevelCase{"output, latch cleared",
                  {{PIO_OER, pin}, {PIO_SODR, pin}, {PIO_CODR, pin}},
                  0,
                  0,
                  false},
        LevelCase{"output over outside driver", {{PIO_OER, pin}}, pin, pin, false},
        LevelCase{"input driven from outside", {{PIO_PUDR, pin}}, pin, 0, false},
        LevelCase{"output off: outside level", {{PIO_OER, pin}, {PIO_ODR, pin}}, pin, pin, true},
        LevelCase{"peripheral: latch ignored", {{PIO_OER, pin}, {PIO_PDR, pin}}, 0, 0, true},
        LevelCase{"open drain: pulled up",
                  {{PIO_MDER, pin}, {PIO_OER, pin}, {PIO_SODR, pin}},
                  0,
                  0,
                  true},
        LevelCase{"open drain: pulled low",
                  {{PIO_MDER, pin}, {PIO_OER, pin}, {PIO_SODR, pin}},
                  pin,
                  0,
                  false},
        LevelCase{"ODSR write masked by OWSR",
                  {{PIO_OER, pin}, {PIO_ODSR, pin}, {PIO_OWER, pin}, {PIO_ODSR, 0}},
                  0,
                  0,
                  false},
        LevelCase{"ODSR outside OWSR ignored",
                  {{PIO_OER, pin}, {PIO_SODR, pin}, {PIO_ODSR, 0}},
                  0,
                  0,
                  true},
        LevelCase{"ODSR of an input: latch only", {{PIO_OWER, pin}, {PIO_ODSR, 0}}, 0, 0, true}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(Pio, FloatingPinReadsZeroAndIsReportedOnce) {
    sim::Board board;
    std::vector<std::string> log;
    board.set_log([&](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    board.bus().write32(PMC_PCER, 1u << ID_PIOB);
    board.bus().write32(PIOB_PUDR, pin);
    board.bus().write32(PIOB_PUER, pin);
    board.bus().write32(PIOB_PUDR, pin);
    EXPECT_EQ(board.bus().read32(PIOB_PDSR) & pin, 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "PIOB: pin 9 is not driven and has no pull-up; it reads 0");
}

TEST(Pio, PublishesOnlyChangedPinsInTheListenersMask) {
    sim::Board board;
    Recorder rec;
    board.piob().add_listener(rec, 0x3);
    auto w = [&](uint32_t addr, uint32_t v) { board.bus().write32(addr, v); };
    w(PIOB_OER, 0x7);   // pins 0-2 outputs, latches low: 0 and 1 fall
    w(PIOB_SODR, 0x4);  // pin 2 rises: not in the mask
    w(PIOB_SODR, 0x1);  // pin 0 rises
    w(PIOB_SODR, 0x1);  // no change
    w(PIOB_CODR, 0x10); // pin 4 is an input: its latch does not show
    w(PIOB_CODR, 0x3);  // pin 0 falls, pin 1 already low
    std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x3, 0xFFFFFFF8}, {0x1, 0xFFFFFFFD}, {0x1, 0xFFFFFFFC}};
    ASSERT_EQ(rec.changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rec.changes[i].first & 0x3, expected[i].first) << "change " << i;
        EXPECT_EQ(rec.changes[i].second, expected[i].second) << "change " << i;
    }
}

// Listeners whose masks overlap: each change reaches, in the order they were added, exactly
// the listeners with a changed pin in their masks, whether the port has one listener for the
// pins that changed or several, and again once one of them is gone.
TEST(Pio, TellsEachListenerWithAChangedPinInItsMaskInOrder) {
    sim::Board board;
    std::vector<std::pair<char, uint32_t>> heard; // (listener, changed pins in its mask)
    struct Tagged final : sim::PinListener {
        Tagged(char tag, uint32_t mask, std::vector<std::pair<char, uint32_t>>& heard)
            : tag(tag), mask(mask), heard(heard) {}
        void pins_changed(uint32_t changed, uint32_t) override {
            heard.emplace_back(tag, changed & mask);
        }
        char tag;
        uint32_t mask;
        std::vector<std::pair<char, uint32_t>>& heard;
    };
    Tagged wide('w', 0x1F, heard), narrow('n', 0x30, heard), one('o', 0x10, heard);
    for (Tagged* t : {&wide, &narrow, &one})
        board.piob().add_listener(*t, t->mask);
    auto w = [&](uint32_t addr, uint32_t v) { board.bus().write32(addr, v); };
    w(PIOB_OER, 0x3F); // pins 0-5 outputs, latches low: all fall
    const std::vector<std::pair<char, uint32_t>> all_fall = {{'w', 0x1F}, {'n', 0x30}, {'o', 0x10}};
    EXPECT_EQ(heard, all_fall);
    struct Case {
        const char* what;
        uint32_t offset, pins;
        std::vector<std::pair<char, uint32_t>> expected;
    };
    const Case cases[] = {
        {"the wide listener's own pins", PIOB_SODR, 0x3, {{'w', 0x3}}},
        {"the narrow listener's own pin", PIOB_SODR, 0x20, {{'n', 0x20}}},
        {"a pin three listeners share", PIOB_SODR, 0x10, {{'w', 0x10}, {'n', 0x10}, {'o', 0x10}}},
        {"own and shared pins at once", PIOB_CODR, 0x11, {{'w', 0x11}, {'n', 0x10}, {'o', 0x10}}},
        {"a pin nobody watches", PIOB_SODR, 0x40, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        w(c.offset, c.pins);
        EXPECT_EQ(heard, c.expected) << c.what;
    }
    board.piob().remove_listener(wide);
    heard.clear();
    w(PIOB_SODR, 0x11); // pin 0 has no listener left; pin 4 two
    const std::vector<std::pair<char, uint32_t>> after = {{'n', 0x10}, {'o', 0x10}};
    EXPECT_EQ(heard, after);
    board.piob().remove_listener(one);
    heard.clear();
    w(PIOB_CODR, 0x30); // the narrow listener's pins are its own now
    const std::vector<std::pair<char, uint32_t>> alone = {{'n', 0x30}};
    EXPECT_EQ(heard, alone);
    board.piob().remove_listener(narrow);
}

TEST(Pio, PdsrHoldsItsLastSampleWhileTheClockIsOff) {
    sim::Board board;
    std::vector<std::string> log;
    board.set_log([&](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    auto& bus = board.bus();
    EXPECT_EQ(bus.read32(PIOA_PDSR), 0u) << "never sampled";
    bus.write32(PMC_PCER, 1u << ID_PIOA);
    EXPECT_EQ(bus.read32(PIOA_PDSR), 0xFFFFFFFFu) << "pull-ups";
    bus.write32(PMC_PCDR, 1u << ID_PIOA);
    bus.write32(PIOA_OER, pin);
    EXPECT_EQ(bus.read32(PIOA_PDSR), 0xFFFFFFFFu);
    EXPECT_EQ(board.pioa().levels() & pin, 0u) << "the pin itself follows the latch";
    EXPECT_EQ(log, std::vector<std::string>{
                       "PIOA: PIO_PDSR read with the peripheral clock off; the pins are not "
                       "sampled"});
    bus.write32(PMC_PCER, 1u << ID_PIOA);
    EXPECT_EQ(bus.read32(PIOA_PDSR), 0xFFFFFFFFu & ~pin);
}

TEST(Pio, StatusRegistersFollowTheirSetAndClearRegisters) {
    struct Case {
        uint32_t set, clear, status, reset;
    };
    const Case cases[] = {
        {PIO_PER, PIO_PDR, PIO_PSR, 0xFFFFFFFF}, {PIO_OER, PIO_ODR, PIO_OSR, 0},
        {PIO_IFER, PIO_IFDR, PIO_IFSR, 0},       {PIO_IER, PIO_IDR, PIO_IMR, 0},
        {PIO_MDER, PIO_MDDR, PIO_MDSR, 0},       {PIO_PUDR, PIO_PUER, PIO_PUSR, 0},
        {PIO_BSR, PIO_ASR, PIO_ABSR, 0},         {PIO_OWER, PIO_OWDR, PIO_OWSR, 0},
        {PIO_SODR, PIO_CODR, PIO_ODSR, 0},
    };
    for (const Case& c : cases) {
        sim::Board board;
        auto& bus = board.bus();
        SCOPED_TRACE(board.pioa().register_name(c.status));
        EXPECT_EQ(bus.read32(PIOA_BASE + c.status), c.reset);
        bus.write32(PIOA_BASE + c.clear, 0xFFFFFFFF);
        bus.write32(PIOA_BASE + c.set, 0x00F0000F);
        bus.write32(PIOA_BASE + c.clear, 0x00000003);
        EXPECT_EQ(bus.read32(PIOA_BASE + c.status), 0x00F0000Cu);
    }
}

TEST(Pio, WrongAccessesNameTheRegister) {
    sim::Board board;
    auto& bus = board.bus();
    EXPECT_EQ(error_text([&] { bus.read32(PIOB_SODR); }),
              "read of write-only register PIOB PIO_SODR (0xFFFFF630)");
    EXPECT_EQ(error_text([&] { bus.write32(PIOA_PDSR, 1); }),
              "write of read-only register PIOA PIO_PDSR (0xFFFFF43C)");
    EXPECT_EQ(error_text([&] { bus.write32(PIOA_BASE + 0x0C, 1); }),
              "write of unmodelled register PIOA offset 0x0C (0xFFFFF40C)");
}

} // namespace
