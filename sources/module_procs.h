// module_procs.h: the message procedures of the source and tool modules in sources/.
//
// Each follows the module protocol of core/modules.h. The engine's module registry names
// them; a module that cannot work (e.g. missing hardware) may answer with module_cannot_work.
#pragma once

#include <cstdint>

struct module_msg;

void black_proc(uint32_t code, module_msg *msg);
void kormel_proc(uint32_t code, module_msg *msg);
void starfield_proc(uint32_t code, module_msg *msg);
void rotozoom_proc(uint32_t code, module_msg *msg);
void alfapic_proc(uint32_t code, module_msg *msg);
void mk3d_proc(uint32_t code, module_msg *msg);
void colors_proc(uint32_t code, module_msg *msg);
void launchpad_proc(uint32_t code, module_msg *msg);
void painter_proc(uint32_t code, module_msg *msg);
void gifmaker_proc(uint32_t code, module_msg *msg);
void browser_proc(uint32_t code, module_msg *msg);
void clipboard_proc(uint32_t code, module_msg *msg);
void shifter_proc(uint32_t code, module_msg *msg);
void render_proc(uint32_t code, module_msg *msg);
void capture_proc(uint32_t code, module_msg *msg);
void picblur_proc(uint32_t code, module_msg *msg);
void aviplay_proc(uint32_t code, module_msg *msg);
void picliner_proc(uint32_t code, module_msg *msg);
void picblock_proc(uint32_t code, module_msg *msg);
void picslicer_proc(uint32_t code, module_msg *msg);
void picwave_proc(uint32_t code, module_msg *msg);
void picmaze_proc(uint32_t code, module_msg *msg);
void picplasma_proc(uint32_t code, module_msg *msg);
void mkscheme_proc(uint32_t code, module_msg *msg);
void copper_proc(uint32_t code, module_msg *msg);
void banner_proc(uint32_t code, module_msg *msg);
void slider_proc(uint32_t code, module_msg *msg);
void mtadist_proc(uint32_t code, module_msg *msg);
void spectrum_proc(uint32_t code, module_msg *msg);
void msdos_proc(uint32_t code, module_msg *msg);
void typer_proc(uint32_t code, module_msg *msg);
void plasma_proc(uint32_t code, module_msg *msg);
void curves_proc(uint32_t code, module_msg *msg);
void poemviz_proc(uint32_t code, module_msg *msg);
void nocturn_proc(uint32_t code, module_msg *msg);
void pins400_proc(uint32_t code, module_msg *msg);
void strings_proc(uint32_t code, module_msg *msg);
void vectvid_proc(uint32_t code, module_msg *msg);
void extra3d_proc(uint32_t code, module_msg *msg);
void scratch_proc(uint32_t code, module_msg *msg);
void moxalogo_proc(uint32_t code, module_msg *msg);
void lumatron_proc(uint32_t code, module_msg *msg);
void genetron_proc(uint32_t code, module_msg *msg);
void crypto_proc(uint32_t code, module_msg *msg);
void geoplay_proc(uint32_t code, module_msg *msg);
void btcriver_proc(uint32_t code, module_msg *msg);
void tomel_proc(uint32_t code, module_msg *msg);
void izocube_proc(uint32_t code, module_msg *msg);
void noise_proc(uint32_t code, module_msg *msg);
void gridconnect_proc(uint32_t code, module_msg *msg);
void q42_proc(uint32_t code, module_msg *msg);
void q42intro_proc(uint32_t code, module_msg *msg);

// The clipboard tool's pending paste of the mixer state and the selected decks (message 16
// to each pasted deck and its posteffects channel). The frame step runs it when
// paste_pending is set.
void clipboard_paste_apply();
