/*
 * Holds the keys, settings and exit statuses as constant tables whose texts carry a small markup,
 * and turns that markup into plain text, roff or markdown. Rendering puts the program's name in
 * first, then walks the text once, with backquotes and asterisks switching state rather than being
 * copied blindly. For roff, ordinary characters go through an escaping helper that shares the
 * output buffer with the font changes, and two passes over the finished string tidy the fonts and
 * break the sentences. The accessors hand out views of the static tables, so nothing has to be set
 * up or freed.
 */
#include "pc/desktop/pc_reference.h"

#include <cctype>
#include <utility>

namespace pc {

namespace {

// The backquotes and asterisks must pair up within each string, because render() starts every call
// with both switched off: an odd one would turn the rest of that string bold or italic in a page.
// The help renders the short text too, so a backquote or asterisk there is taken as markup and
// vanishes. Neighbouring literals join into one, so a comma lost between two fields still
// compiles, merging them and leaving the last field empty.
constexpr PcKey kKeys[] = {
    {"`Alt+Enter`, `F11`", "fullscreen on / off",
     "Desktop fullscreen on or off; the picture keeps its aspect, letterboxed and sharp."},
    {"`Pause`, `Alt+Pause`", "freeze the PC / go on",
     "Freeze the PC (no frames, no keys, the frame clock held) or go on; the window's title says "
     "\"(paused at frame 120)\"."},
    {"`.` `,` (while paused)", "the next frame / the frame before",
     "The next frame (`.`, full stop: the program runs to its next one and is held again), or the frame "
     "before (`,`, comma: the PC runs the program again from the start, showing nothing, to that frame: "
     "the same frame, and every frame after it the same as in a straight run; in a window 44,000 frames "
     "of rotate take 0.3 s, so an hour's 252,000 under 2 s). While the PC runs, these are the program's keys."},
    {"`Ctrl+F11`, `Ctrl+F12`", "half / twice the speed, from 1/8 to 8 times the PC's own",
     "Half or twice the speed, from 1/8 to 8 times the PC's own 70.086 frames a second; the title says a "
     "speed other than the PC's own (\"(at 1/4 speed)\"). The frames are the same frames, and every one "
     "is recorded as ever."},
    {"`Ctrl+F8`", "the next look: sharp, pixel, crt",
     "The next look (see `VGA_LOOK`): sharp, pixel, crt; the title notes it for 5 seconds."},
    {"`Ctrl+F5`", "screenshot to {program}-0001.png, -0002, ... in the captures folder",
     "Screenshot: the frame as it is, an indexed PNG in the frame's own colours, 1600 x 1200 (each pixel "
     "5 x 6) unless `VGA_CAPTURE_SIZE` says otherwise, named `{program}-0001.png`, `-0002`, ... in the "
     "captures folder (see `VGA_CAPTURES`), never overwriting a file; the name is said on standard "
     "error, and for 5 seconds in the window's title with the folder (\"{program} - saved "
     "{program}-0001.png in ~/Pictures\"), or why it was not saved (\"{program} - screenshot not saved in "
     "~/Pictures: Permission denied\")."},
    {"`Ctrl+Shift+F5`",
     "start / stop a capture to {program}-0001.gif, ... (Ctrl+Alt+F5 too,\n"
     "where the desktop does not take it); VGA_CAPTURE_FORMAT sets its format",
     "Start or stop a capture to `{program}-0001.gif`, ... in the captures folder (or `.apng`, `.mp4`, "
     "`.webm`: see `VGA_CAPTURE_FORMAT`); the title says "
     "\"(capturing)\", and notes for 5 seconds the start, and the file saved or why not, as for a "
     "screenshot. `Ctrl+Alt+F5` does the same where it arrives (an X server's standard key map and "
     "Wayland compositors keep Ctrl+Alt+F1..F12 for switching consoles)."},
    {"`Ctrl+F9`", "write the last 10 seconds (VGA_REPLAY_SECONDS) as a capture",
     "Save the last seconds as a capture: the frames of the last 10 seconds (see `VGA_REPLAY_SECONDS`) "
     "are always kept in memory, compressed in at most 64 MB, and this writes them, in the capture "
     "format, to the next free `{program}-0001.gif`, ...; the title notes the start and the file saved, "
     "or why not, as for a capture. The file is made on a thread of its own, so the program runs on; the "
     "next replay keeps the frames from there."},
    {"`Ctrl+C`, `Ctrl+Break`", "stop the program", "Stop the program (exit status 130)."},
};

// The help's label column is 23 wide, counting two leading spaces and with the asterisks gone.
// VGA_RECORD=FILE.gif makes 21, so two spaces and the brief follow on its line;
// VGA_CAPTURE_SIZE=SIZE makes 23, so its brief starts on the line below. The labels carry no
// backquotes of their own; whoever wants them in bold or code has to add them.
constexpr PcSetting kSettings[] = {
    {"VGA_HEADLESS=1",
     "no window; everything else works the same (on / off: 1, yes,\n"
     "true, on or 0, no, false, off)",
     "No window; everything else works the same. Without `VGA_FRAMES`, and without `VGA_KEYS` that end "
     "the program, the run goes on until a signal stops it, and says so in one line once its first frame "
     "is shown (a program that fails before that says only why)."},
    {"VGA_FRAMES=*N*", "switch off right after the N-th frame",
     "Switch off right after the *N*-th frame: exit status 0, recordings complete."},
    {"VGA_FRAMES=loop", "switch off where the picture would start again: one seamless cycle",
     "Switch off where the program's picture is about to start again from its first frame, so that a "
     "recording is one whole cycle and plays round without a seam (rotate's cycle is 10,980 frames, "
     "torvex's 16,380). From a frame like the first, the recordings are held back until a second of "
     "frames has matched the first second, to be sure the picture repeats; only the frames of the cycle "
     "are recorded (the window shows the run as it goes)."},
    {"VGA_FRAMES=loop:*N*", "the most seamless loop within the first N frames",
     "Run *N* frames (2 to 2100), then keep the span of them, half of *N* long or more, whose last frame "
     "leads back into its first most like an ordinary step: a short loop to share. The frames are held "
     "until the end, compressed."},
    {"VGA_RECORD=*DIR*/", "each frame also to DIR/frame-000001.png, ...",
     "Each frame also goes to `*DIR*/frame-000001.png`, ...: an 8-bit indexed PNG whose palette is the "
     "colour table of that moment. A folder that already holds frames of an earlier run, or that another "
     "run is recording into, is refused; the folder is held (a lock on it, let go however the run ends) "
     "until the run ends. The folders made for it are taken away again, if they hold nothing, when the "
     "run that holds it ends before its first frame (its picture not found, say; a run refused has made "
     "none)."},
    {"VGA_RECORD=*FILE*.gif", "every other frame into one animated GIF, at 35 frames a second",
     "One animated GIF (`.gif` in any case), looping: frames 1, 3, 5, ... at 35 a second (delays of 3, 3, "
     "3, 3, 3, 3, 2 hundredths), indices exactly as in frame memory, a local colour table where the "
     "colours differ from the first frame's; repeated frames lengthen the one before, changed frames "
     "store only the rectangle that changed. It appears under its name only when complete; a name "
     "already taken is refused at the start."},
    {"VGA_RECORD=*FILE*.apng", "every frame into one animated PNG (or FILE.png), at 70.086 a second",
     "One animated PNG (`*FILE*.png` too), looping: every frame, each shown for 500/35043 of a second "
     "(70.086 a second exactly), indexed with the first frame's colour table."},
    {"VGA_RECORD=*FILE*.mp4", "every frame into an H.264 video (FILE.webm: VP9) that phones play",
     "An H.264 video (`*FILE*.webm`: VP9) of every frame at 70.086 a second, made to play on phones and "
     "to upload as it is: 4:2:0, H.264 High at level 4.2 (VP9 profile 0), an MP4's index at its front so "
     "it plays while it downloads. It is blown up by even numbers, so that no colour sample is shared by "
     "two pixels and no edge is smeared: at 4:3 (unless `VGA_CAPTURE_SIZE` says otherwise) each pixel "
     "is 4 x 6, 1280 x 1200 marked as 5:4 samples, which players show as 1600 x 1200; square is 4 x 4, "
     "1280 x 800. A name whose extension is none of these formats is refused, naming the formats; a "
     "name that ends in `/` or has no extension is a folder of frames."},
    {"VGA_CAPTURE_SIZE=*SIZE*",
     "raw (320 x 200), 4:3 (1600 x 1200) or square (1600 x 1000): the keys'\n"
     "files (default 4:3) and VGA_RECORD's (default raw; a video's 4:3)",
     "The size of screenshots, captures and recordings: `raw` is the frame memory as it is, 320 x 200; "
     "`4:3` repeats each pixel 5 times across and 6 down, 1600 x 1200, the monitor's shape in square "
     "pixels; `square` 5 and 5, 1600 x 1000. Every pixel is exactly a frame pixel, and the PNGs and GIFs "
     "stay indexed. The keys' files are 4:3 unless this is set; `VGA_RECORD` keeps raw unless it is set "
     "(a video is 4:3, never raw, and blown up its own way: `VGA_RECORD=*FILE*.mp4`)."},
    {"VGA_CAPTURE_FORMAT=*FORMAT*", "the capture key's format: gif (the default), apng, mp4 or webm",
     "What the capture key and `Ctrl+F9` make: `gif` (the default), `apng`, `mp4` or `webm`, each as "
     "`VGA_RECORD` makes it."},
    {"VGA_REPLAY_SECONDS=*N*", "the last N seconds kept for Ctrl+F9 (default 10; 0: none)",
     "How many seconds of the last frames are kept for `Ctrl+F9` (default 10, at most 600; 0 keeps "
     "none)."},
    {"VGA_CAPTURES=*DIR*", "screenshots and captures into DIR (default: the current folder)",
     "The folder for screenshots and captures (default: the current folder); one that is not there "
     "is refused at the start."},
    {"VGA_KEYS=*SCRIPT*", "scripted keys: N:press|release|type:KEY items, comma-separated",
     "Scripted keys: comma-separated `*N*:*ACTION*:*KEY*` items, delivered just before the program's "
     "*N*-th look at the keyboard. *ACTION* is `press`, `release` or `type`; *KEY* is `esc`, `a`-`z`, "
     "`0`-`9`, `space`, `enter`, `backspace`, `tab`, `f1`-`f12`, `up`, `down`, `left` or `right`, and "
     "`type` also takes a text of letters and digits (`type:Qq`)."},
    {"VGA_FPS=*R*", "at most R frames a second (default 70.086 in a window; 0: unlimited)",
     "At most *R* frames a second (default 70.086 with a window, unlimited headless; 0 is unlimited)."},
    {"VGA_VSYNC=1", "present in step with the display instead",
     "Present in step with the host display instead of the PC's own 70.086 Hz clock (the program then "
     "runs at the monitor's rate); where the renderer cannot wait for the display the window holds to "
     "its refresh rate itself."},
    {"VGA_PICTURE_NAME=*NAME*", "the photo's name, for the title (mode13 sets it)",
     "The name of the photo the picture was made from, for the window's title (\"rotate - cmyk.jpg - "
     "release Esc to end\"); `mode13`(6) sets it."},
    {"VGA_CONVERTER=*PATH*",
     "a photo dropped on the window converted by PATH into the\n"
     "picture, and the program started again on it (mode13 sets it)",
     "A photo dropped on the window is converted by *PATH* (`mode13-picture`(1)) into the program's "
     "picture in the current folder, replacing it, and the program starts again on it, its recording "
     "finished; one that cannot be converted is noted in the title for a few seconds, and the program "
     "goes on. `mode13`(6) sets it, in the private folder it runs the program in."},
    {"VGA_REPLAY=*FILE*", "run again the recipe a screenshot, capture or recorded frame carries (mode13 FILE sets it)",
     "Run the recipe *FILE* carries: every screenshot, capture and recording of ours holds the program, its "
     "picture, the keys that reached it, the frame the file starts at and the settings kept (`VGA_ASPECT`, "
     "`VGA_CAPTURE_SIZE`, `VGA_LOOK`, `VGA_PICTURE_NAME`, each where the user sets none). The program runs "
     "unseen to that frame and is shown from there: a still (a screenshot, a recorded frame) held paused "
     "in a window, `Pause` going on from it; a capture playing from its first frame. Its keys come at the "
     "moments they came (in place of `VGA_KEYS`), so the frames are the file's again, byte for byte, and "
     "`VGA_FRAMES` counts from the file's first. The picture in the current folder must be the recipe's "
     "(`mode13`(6) puts it there); a recipe missing, damaged or of another program is named in one line, "
     "status 1."},
    {"VGA_ASPECT=square", "square pixels in the window (16:10) instead of the 4:3 screen",
     "The window shows the frame with square pixels, 16:10 (960 x 600 to start), letterboxed and sharp; "
     "the default, `4:3`, is the PC's monitor, where each pixel is 20 % taller than wide. Screenshots, "
     "recordings and captures are made at `VGA_CAPTURE_SIZE` either way (320 x 200 PNGs marked for 4:3)."},
    {"VGA_SPEED=*R*", "start at a speed: 1/8, 1/4, 1/2, 1, 2, 4 or 8 times the PC's own",
     "Start at a speed: `1/8`, `1/4`, `1/2`, `1` (the default), `2`, `4` or `8` times the PC's own pace, "
     "or the rate of `VGA_FPS` when that is set (an unlimited run stays unlimited); under `VGA_VSYNC` a "
     "speed other than 1 is held to the PC's own clock."},
    {"VGA_LOOK=*LOOK*", "the window's look: sharp (the default), pixel or crt",
     "How the window shows the frame: `sharp` (the default) as large as the window allows with hard pixel "
     "edges; `pixel` at whole-number blow-ups only, every pixel the same size, in black bars (at 4:3 the "
     "pair across and down nearest 5:6 that fits: 3 x 3 in a 960 x 720 window, 4 x 5 at 1920 x 1080); "
     "`crt` as the PC's monitor showed it: the 400 scan lines of its double scan, their glow, the 4:3 "
     "shape. Screenshots, recordings and captures are the frame whatever the look."},
};

// std::isdigit is undefined for a negative value other than EOF, which a plain char holding a byte
// above 127 can be; hence the cast.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A manual page writes a few things its own way: its escapes, a hyphen
// that is one, quote marks, and no line break inside "320 x 200" or
// "20 %".
class RoffText {
 public:
  // Appends the roff form of the character at `at`. It takes the whole text rather than one
  // character because a space is judged by its neighbours, and those are read from the source
  // text, not from the escaped output. `at` must be a valid index. When a match swallows more than
  // one character, the caller has to collect the surplus with take_skip() before it moves on.
  void add(std::string_view text, size_t at) {
    const char c = text[at];
    // substr() cuts its length at the end of the text, so a word that would run past the end
    // compares unequal instead of reading beyond it.
    const auto next_is = [&](std::string_view word) { return text.substr(at + 1, word.size()) == word; };
    // The digit must stand directly before the space: a backquote or asterisk between them in the
    // markup stops the match.
    const bool after_digit = at > 0 && is_digit(text[at - 1]);
    if (c == '\\') {
      // A backslash starts an escape in roff, so one copied as it stands would swallow what
      // follows; \e prints the escape character itself. The SIGQUIT entry needs this for its
      // Ctrl+\.
      out_ += "\\e";
    } else if (c == '-') {
      // This applies to each hyphen, in prose as in names, so that one copied out of a page is the
      // character a user would type.
      out_ += "\\-";
    } else if (c == '~') {
      // Some roff output devices set a bare tilde as a small raised accent; this names the
      // full-size one, as in ~/Pictures.
      out_ += "\\(ti";
    } else if (c == '"') {
      // Quotes simply alternate, the first opening and the next closing, with no look at the
      // surrounding text. An odd number in one string would therefore turn round the quotes after
      // it.
      out_ += open_quote_ ? "\\(rq" : "\\(lq";
      open_quote_ = !open_quote_;
    } else if (c == ' ' && after_digit && next_is("x ") && at + 3 < text.size() && is_digit(text[at + 3])) {
      // In "320 x 200" the space at index 3 matches, and all of " x " becomes a multiplication
      // sign between two unbreakable spaces. The x at index 4 and the space at index 5 are thereby
      // written already, hence a skip of 2.
      out_ += "\\~\\(mu\\~";
      skip_ = 2;
    } else if (c == ' ' && after_digit && (next_is("%") || next_is("Hz") || next_is("MB"))) {
      // Here just the space is replaced; the unit after it comes through add() in its own turn, so
      // nothing is skipped.
      out_ += "\\~";
    } else {
      out_ += c;
    }
  }
  // Characters add() took with the one it was given.
  size_t take_skip() { return std::exchange(skip_, 0); }
  // render() writes font changes straight into this buffer, between the characters that add()
  // escapes, so both land in one string in order. The reference is good as long as this object is.
  std::string& out() { return out_; }

 private:
  std::string out_;
  // Lives as long as the object, so each render() call, which makes its own, begins with an
  // opening quote.
  bool open_quote_ = false;
  // Source characters already written by the last add() beyond the one it was given; taking the
  // count resets it, so that it is applied once.
  size_t skip_ = 0;
};

// Runs before the markup is read, so the name is escaped like any other text, and a backquote or
// asterisk in it would act as markup. What has been put in is not searched again, so a name
// holding the marker itself cannot loop. Other braces, such as {failure}, are copied as they
// stand.
std::string with_program(std::string_view text, std::string_view program) {
  std::string out;
  constexpr std::string_view kName = "{program}";
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, kName.size()) == kName) {
      out += program;
      at += kName.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// One sentence a line, as manual pages are written (the end of a line is
// where roff puts a sentence's wider space); a line that would begin with a
// control character is kept text.
std::string roff_lines(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (size_t at = 0; at < text.size(); ++at) {
    // \& prints nothing but takes the first place on the line, so roff no longer sees a full stop
    // or an apostrophe there and does not read the line as a request.
    if (line_start && (text[at] == '.' || text[at] == '\'')) out += "\\&";
    line_start = false;
    // A sentence ends at a full stop, a space and then a capital or a backslash. The backslash
    // counts because a sentence may open with an escape, such as the \% and \fB before a key's
    // name. In "3, 5, ... at 35" a small letter follows, so the line goes on; in "70.086" no space
    // follows the stop.
    const bool sentence_ends = text[at] == ' ' && at > 0 && text[at - 1] == '.' && at + 1 < text.size() &&
                               (std::isupper(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '\\');
    if (sentence_ends) {
      // The newline takes the place of the space rather than joining it, since roff would
      // otherwise see a line that ends in a blank.
      out += '\n';
      line_start = true;
    } else {
      out += text[at];
    }
  }
  return out;
}

// A name in a page is never hyphenated: \% before the word it is in (a \%
// inside a word would be a place to break it).
void never_hyphenated(std::string& roff) {
  // Looks back through the output so far for the start of the current word, which may hold an
  // opening bracket or other text before the name. With no space or newline yet, the word starts
  // at 0; just after a space it is empty and begins at the end of the string, where compare() and
  // insert() are still valid.
  const size_t space = roff.find_last_of(" \n");
  const size_t word = space == std::string::npos ? 0 : space + 1;
  // One word can hold several names: in `a`-`z` the second finds the mark set by the first and
  // adds none, as a second \% would no longer stand at the front of the word.
  if (roff.compare(word, 2, "\\%") != 0) roff.insert(word, "\\%");
}

// The help prints these in this order and leaves out an entry whose brief is empty, here the three
// signals already told on the line for 130. It pads each status to 7 columns after two spaces by
// subtracting from 7, so a status may have five characters at most: "130" gets two spaces after
// it.
constexpr PcStatus kStatuses[] = {
    {"0", "the program ended: its own key, VGA_FRAMES, or the window closed",
     "The program ended: its own key, the last frame of `VGA_FRAMES`, or the window closed.", "ended"},
    {"1", "a failure, named in one line (no display, a recording that cannot be written, ...)",
     "A failure, named in one line: no display, a recording that cannot be written, a recipe "
     "(`VGA_REPLAY`) that cannot be run, a key awaited where none can come{failure}.",
     "a failure"},
    {"2", "a malformed setting, a recording refused at the start, or an unknown argument",
     "A malformed setting, a recording refused at the start, a captures folder that is not there, or an "
     "unknown argument.",
     "a malformed setting"},
    {"130", "Ctrl+C or Ctrl+Break; 129: SIGHUP, 131: SIGQUIT, 143: SIGTERM",
     "Ctrl+C in the terminal, or Ctrl+C or Ctrl+Break in the window.", "Ctrl+C"},
    {"129", "", "SIGHUP (the terminal closed).", "SIGHUP"},
    {"131", "", "SIGQUIT (Ctrl+\\ in the terminal).", "SIGQUIT"},
    {"143", "", "SIGTERM.", "SIGTERM"},
};

}  // namespace

// The three spans view constant arrays of static storage, so they and the texts in them stay valid
// for the whole run.
std::span<const PcKey> pc_keys() { return kKeys; }
std::span<const PcSetting> pc_settings() { return kSettings; }
std::span<const PcStatus> pc_statuses() { return kStatuses; }

// Joins every entry, those with an empty brief too. The words do not pass through render(), so any
// markup in them would show as it is.
std::string status_words() {
  std::string words;
  for (const PcStatus& status : kStatuses) {
    // The comma goes in front of each entry but the first, so none is left over at the end.
    if (!words.empty()) words += ", ";
    words += std::string(status.status) + " " + std::string(status.word);
  }
  return words;
}

std::string render(std::string_view markup, Markup style, std::string_view program) {
  const std::string text = with_program(markup, program);
  RoffText roff;
  // For plain text and markdown the object serves just as the buffer: its add() is never called,
  // so nothing is escaped for roff.
  std::string& out = roff.out();
  bool in_code = false, in_placeholder = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '`') {
      // Switched before anything else, so that below in_code is true at an opening quote and false
      // at a closing one.
      in_code = !in_code;
      // `name`(6): another manual page; its section only in a page.
      const bool page_reference = !in_code && at + 3 < text.size() && text[at + 1] == '(' &&
                                  is_digit(text[at + 2]) && text[at + 3] == ')';
      if (style == Markup::roff) {
        if (in_code) never_hyphenated(out);
        out += in_code ? "\\fB" : "\\fR";
        // The three characters, such as "(6)", need no escape and come after the return to roman,
        // so the section is not bold.
        if (page_reference) out += text.substr(at + 1, 3);
      } else if (style == Markup::markdown) {
        out += '`';
      }
      // Skipped in every style: a page has just written the section, and the others leave it out,
      // so `mode13`(6) reads mode13 in plain text. This stops on the closing bracket, and the
      // loop's own step passes it.
      if (page_reference) at += 3;
    } else if (c == '*') {
      in_placeholder = !in_placeholder;
      // A placeholder can end inside a backquoted text, where bold has to resume, or in running
      // prose, where roman does.
      if (style == Markup::roff) out += in_placeholder ? "\\fI" : (in_code ? "\\fB" : "\\fR");
    } else if (style == Markup::roff) {
      roff.add(text, at);
      // After "320 x 200" matched at index 3, this moves to 5 and the loop's step to 6, the first
      // digit of 200.
      at += roff.take_skip();
    } else if (style == Markup::markdown && c == '|') {
      // A bare bar would end the cell of a markdown table, even within backquotes;
      // "press|release|type" in a setting's label needs this.
      out += "\\|";
    } else {
      out += c;
    }
  }
  // The remaining passes understand roff alone. The return copies the string, as `out` refers into
  // an object that ends with this function.
  if (style != Markup::roff) return out;
  // A placeholder that ends a `...` leaves an empty bold run.
  for (size_t empty; (empty = out.find("\\fB\\fR")) != std::string::npos;) out.replace(empty, 6, "\\fR");
  // Comes last because it judges the finished escapes: a sentence that begins with a name is known
  // by its backslash. A full stop typed as a key, as in `.` `,`, has \fR between it and the space,
  // so it does not pass for the end of a sentence.
  return roff_lines(out);
}

}  // namespace pc
