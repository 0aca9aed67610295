#include "pc/web/page_orders.h"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "pc/core/hardware.h"
#include "pc/core/key_source.h"
#include "pc/core/look.h"
#include "pc/core/pc_keys.h"

namespace pc {

KeyModifiers modifiers_of(int page_bits) {
  const auto held = [page_bits](PageModifier modifier) { return (page_bits & (1 << static_cast<int>(modifier))) != 0; };
  return {held(PageModifier::ctrl), held(PageModifier::alt), held(PageModifier::num_lock), held(PageModifier::shift)};
}

namespace {

// The page's names. A switch, so that an enumerator added without a name
// fails the build; each list runs to the last enumerator named beside it.
constexpr const char* page_name(PcKey key) {
  switch (key) {
    case PcKey::fullscreen: return "fullscreen";
    case PcKey::pause: return "pause";
    case PcKey::screenshot: return "screenshot";
    case PcKey::capture: return "capture";
    case PcKey::slower: return "slower";
    case PcKey::faster: return "faster";
    case PcKey::look: return "look";
    case PcKey::replay: return "replay";
  }
  return "";
}
constexpr PcKey kLastPcKey = PcKey::replay;

constexpr const char* page_name(Command command) {
  switch (command) {
    case Command::toggle_pause: return "pause";
    case Command::screenshot: return "screenshot";
    case Command::toggle_capture: return "capture";
    case Command::step: return "step";
    case Command::step_back: return "back";
    case Command::slower: return "slower";
    case Command::faster: return "faster";
    case Command::cycle_look: return "look";
    case Command::save_replay: return "replay";
  }
  return "";
}
constexpr Command kLastCommand = Command::save_replay;

constexpr const char* page_name(Look look) { return kLookNames[static_cast<std::size_t>(look)]; }
constexpr Look kLastLook = Look::crt;
static_assert(static_cast<std::size_t>(kLastLook) + 1 == kLookNames.size());

constexpr const char* page_name(LayoutFigure figure) {
  switch (figure) {
    case LayoutFigure::x: return "x";
    case LayoutFigure::y: return "y";
    case LayoutFigure::width: return "width";
    case LayoutFigure::height: return "height";
    case LayoutFigure::prescale_across: return "prescaleAcross";
    case LayoutFigure::prescale_down: return "prescaleDown";
    case LayoutFigure::shape_across: return "shapeAcross";
    case LayoutFigure::shape_down: return "shapeDown";
  }
  return "";
}
constexpr LayoutFigure kLastFigure = LayoutFigure::shape_down;

constexpr const char* page_name(PageModifier modifier) {
  switch (modifier) {
    case PageModifier::ctrl: return "ctrl";
    case PageModifier::alt: return "alt";
    case PageModifier::num_lock: return "numLock";
    case PageModifier::shift: return "shift";
  }
  return "";
}
constexpr PageModifier kLastModifier = PageModifier::shift;

// Where the JSON goes: counted first, for the size of the text it is then
// written into, all while compiling.
struct Counted {
  std::size_t size = 0;
  constexpr Counted& put(std::string_view part) {
    size += part.size();
    return *this;
  }
};
template <std::size_t kSize>
struct Written {
  std::array<char, kSize + 1> text{};  // and its NUL
  std::size_t size = 0;
  constexpr Written& put(std::string_view part) {
    for (const char c : part) text[size++] = c;
    return *this;
  }
};

// "key":["name",...] for each enumerator up to `last`, in their order.
template <typename Out, typename Enum>
constexpr void put_names(Out& out, std::string_view key, Enum last) {
  out.put("\"").put(key).put("\":[");
  for (int i = 0; i <= static_cast<int>(last); ++i) out.put(i > 0 ? ",\"" : "\"").put(page_name(static_cast<Enum>(i))).put("\"");
  out.put("]");
}

// A whole number of at most five digits, in decimal.
template <typename Out>
constexpr Out& put_number(Out& out, int number) {
  char digits[5]{};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < 5);
  while (count > 0) out.put(std::string_view(&digits[--count], 1));
  return out;
}

template <typename Out>
constexpr void put_orders(Out& out) {
  put_names(out.put("{"), "pcKeys", kLastPcKey);
  put_names(out.put(","), "commands", kLastCommand);
  put_names(out.put(","), "looks", kLastLook);
  put_names(out.put(","), "layout", kLastFigure);
  put_names(out.put(","), "modifiers", kLastModifier);
  put_number(out.put(",\"screen\":{\"width\":"), kScreenWidth);
  put_number(out.put(",\"height\":"), kScreenHeight).put("}}");
}

constexpr std::size_t kOrdersSize = [] {
  Counted counted;
  put_orders(counted);
  return counted.size;
}();
constexpr auto kOrders = [] {
  Written<kOrdersSize> written;
  put_orders(written);
  return written.text;
}();

}  // namespace

}  // namespace pc

// The orders as JSON: {"pcKeys": [...], "commands": [...], "looks": [...],
// "layout": [...], "modifiers": [...], "screen": {"width", "height"}}, each
// list of names by number (a modifier's bit is 1 << its number); the screen
// is the frame's size in pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_orders() { return pc::kOrders.data(); }
