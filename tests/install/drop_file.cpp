// drop_file WINDOW PATH: drops the file PATH on the X window WINDOW (a
// number, as xdotool gives it) the way a file manager does, by the XDND
// protocol: enter, a position over the window's middle, and the drop, the
// file's URI handed over as text/uri-list when the window asks for it.
// Status 0 once the window says it has finished with the drop, 1 when it
// refused it or said nothing for 10 s, 2 for wrong arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Plays the dragging side of the protocol from a window of its own that is never mapped. main
// sends enter and position straight off, then one event loop does the rest as answers arrive: an
// accepting status triggers the drop, a SelectionRequest is answered from the URI built at the
// start, and finished ends the program. The source window ties this together, as owner of the
// selection and as the sender named in each message.
constexpr long kVersion = 5;

// The path as a file URI: every byte but the unreserved ones %-escaped.
std::string file_uri(const std::string& path) {
  std::string uri = "file://";
  // Unsigned, so that é (C3 A9) becomes %C3%A9; a negative char would print as FFFFFFC3.
  for (const unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string("/-._~").find(c) != std::string::npos) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "\r\n";
}

struct Atoms {
  Atom enter, position, status, drop, finished, selection, copy, uri_list;
  explicit Atoms(Display* display)
      : enter(XInternAtom(display, "XdndEnter", False)),
        position(XInternAtom(display, "XdndPosition", False)),
        status(XInternAtom(display, "XdndStatus", False)),
        drop(XInternAtom(display, "XdndDrop", False)),
        finished(XInternAtom(display, "XdndFinished", False)),
        selection(XInternAtom(display, "XdndSelection", False)),
        copy(XInternAtom(display, "XdndActionCopy", False)),
        uri_list(XInternAtom(display, "text/uri-list", False)) {}
};

// Every message carries the source window in l[0]; the other four fields depend on the type. With
// an empty event mask the server delivers to the client that created the target.
void send(Display* display, Window target, Atom type, Window source, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(source);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// The next event, or false after the time left.
bool next_event(Display* display, XEvent& event, std::chrono::steady_clock::time_point until) {
  // Xlib may already hold events it has read, which poll on the socket would not report. The time
  // left is worked out afresh each turn, as poll can return before a whole event is there.
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: drop_file WINDOW PATH\n", stderr);
    return 2;
  }
  // Base 0 takes decimal as well as 0x numbers.
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const std::string uri = file_uri(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("drop_file: no display\n", stderr);
    return 1;
  }
  const Atoms atoms(display);
  const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Owned before the first message, so that a request for the data finds an owner.
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

  XWindowAttributes where{};
  XGetWindowAttributes(display, target, &where);
  int x = 0, y = 0;
  Window child = 0;
  // XDND positions are relative to the root window: the middle of a 640 x 480 window whose corner
  // is at 100, 50 is 420, 290.
  XTranslateCoordinates(display, target, DefaultRootWindow(display), where.width / 2, where.height / 2, &x, &y,
                        &child);
  // The version goes in the top byte. The lowest bit stays clear, meaning that the types offered,
  // three at most, follow in the message itself.
  send(display, target, atoms.enter, source, kVersion << 24, static_cast<long>(atoms.uri_list), 0, 0);
  // x fills the high 16 bits and y the low: 420, 290 packs as 420 * 65536 + 290 = 27525410.
  send(display, target, atoms.position, source, 0, (static_cast<long>(x) << 16) | y, CurrentTime,
       static_cast<long>(atoms.copy));

  // One deadline for the whole exchange, so a stream of other events cannot prolong it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool dropped = false;
  for (XEvent event; next_event(display, event, until);) {
    // A window may send status more than once; after the drop, further ones are ignored.
    if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
      if ((event.xclient.data.l[1] & 1) == 0) {
        std::fputs("drop_file: the window does not take the file\n", stderr);
        return 1;
      }
      send(display, target, atoms.drop, source, 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor that the conversion was refused, and stays so for any target but
      // text/uri-list.
      reply.xselection.property = None;
      if (request.target == atoms.uri_list) {
        // Written before the notification goes out, since the requestor reads the property on
        // receiving it.
        XChangeProperty(display, request.requestor, request.property, atoms.uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  std::fputs(dropped ? "drop_file: the window never finished with the drop\n" : "drop_file: the window never answered\n",
             stderr);
  return 1;
}
