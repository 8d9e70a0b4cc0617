// The machine's state and its reset.
#include "sources/msdos/msdos_access.h"

#include "core/log.h"
#include "platform/platform.h"

using namespace msdos_detail;

msdos_machine msdos_pc;

namespace {

// The files of the last reset, -1 where none is open.
int hd_file = -1;
int floppy_file = -1;
int bios_file = -1;

void close_file(int *handle)
{
    if (*handle >= 0)
        sys_file_close(*handle);
    *handle = -1;
}

// Reads up to size bytes of the file from its current position; the count read.
int64_t read_all(int handle, uint8_t *to, int64_t size)
{
    int64_t done = 0;
    while (done < size) {
        int64_t n = sys_file_read(handle, to + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

sys_lock &msdos_detail::machine_lock()
{
    static sys_lock lock;
    return lock;
}

void msdos_reset()
{
    sys_lock_guard hold(machine_lock());
    set_reg16(msdos_cs, 0xF000);
    reg8(4) = 0; // DL: the boot drive
    log_printf("DL: %x - %s", reg8(4), "hd.img");

    // Nothing is written to the images: they are opened for reading only.
    close_file(&hd_file);
    close_file(&floppy_file);
    close_file(&bios_file);
    hd_file = sys_file_open_read("hd.img");
    floppy_file = sys_file_open_read("Dos6.22.img");
    bios_file = sys_file_open_read("bios");
    log_printf("bios: %d floppy: %d disk: %d (%s)", bios_file, floppy_file, hd_file, "hd.img");

    uint32_t sectors = 0;
    if (hd_file >= 0) {
        int64_t size = sys_file_seek(hd_file, 0, sys_seek_end);
        if (size > 0)
            sectors = static_cast<uint32_t>(size >> 9);
    }
    set_reg16(msdos_ax, sectors & 0xFFFF);
    set_reg16(msdos_cx, sectors >> 16);
    msdos_pc.ip = 0x100;

    // Without a BIOS the machine has nothing to run: it stays idle until a reset finds one.
    msdos_pc.bios_loaded = bios_file >= 0 && read_all(bios_file, mem() + msdos_bios_at, msdos_bios_size) > 0;
    std::memset(mem() + msdos_screen_at, 0, 2 * msdos_columns * msdos_rows);
}
