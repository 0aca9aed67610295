// The machine's window, in a web page: the canvas screen behind the
// window's interface.
#include <memory>

#include "canvas_screen.h"
#include "window.h"

namespace pc {

struct Window::Impl {
  CanvasScreen screen;
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string&, std::string&) {
  return std::unique_ptr<Window>(new Window(std::make_unique<Impl>()));
}

void Window::show(const std::uint8_t* frame, const std::array<Rgb8, 256>& colours) {
  impl_->screen.show(frame, colours);
  let_page_breathe();
}

void Window::poll(WindowInput& input) {
  input.interrupt = impl_->screen.poll(input.scan_codes, input.console_codes) || input.interrupt;
}

}  // namespace pc
