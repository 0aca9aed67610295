// Which present the window takes for the renderer SDL made: the GPU's own
// where there is one, the CPU's sharp scale where drawing is software.
#include <gtest/gtest.h>

#include "pc/sdl/present_path.h"

namespace {

using pc::PresentPath;

TEST(PresentPath, FollowsWhatDrawsAndWhetherTheUserChoseTheRenderer) {
  struct Case {
    const char* renderer;
    bool accelerated;
    // Matters even when accelerated is true: the llvmpipe, softpipe and Software Rasterizer rows
    // are accelerated yet expect a CPU path.
    const char* gl;
    // Changes the outcome only among the CPU paths: llvmpipe goes from cpu_surface to cpu_texture
    // when forced, while the renderer named "software" stays on cpu_surface either way.
    bool forced;
    PresentPath expected;
  };
  // The first row's string contains "LLVM" just as the llvmpipe rows do, but expects the GPU path,
  // so a match on "LLVM" alone would fail here.
  const Case cases[] = {
      {"opengl", true, "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false,
       PresentPath::gpu_prescale},
      {"opengl", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, PresentPath::gpu_prescale},
      {"opengles2", true, "Mali-G52", false, PresentPath::gpu_prescale},
      {"direct3d11", true, "", false, PresentPath::gpu_prescale},
      {"metal", true, "", true, PresentPath::gpu_prescale},
      {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false, PresentPath::cpu_surface},
      {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, PresentPath::cpu_texture},
      {"opengles2", true, "softpipe", true, PresentPath::cpu_texture},
      {"opengl", true, "Software Rasterizer", false, PresentPath::cpu_surface},
      {"opengl", false, "", true, PresentPath::cpu_texture},
      {"software", false, "", false, PresentPath::cpu_surface},
      {"software", false, "", true, PresentPath::cpu_surface},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one failing row does not hide those after it.
    EXPECT_EQ(pc::choose_present_path(c.renderer, c.accelerated, c.gl, c.forced), c.expected)
        << c.renderer << " / " << c.gl << (c.forced ? " (forced)" : "");
  }
}

}  // namespace
