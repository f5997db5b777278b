//! Cargo's jobserver on Unix: a pipe or a named FIFO that holds one byte
//! per free token.
//!
//! Cargo and every other build script read the same pipe through the same
//! open file description, so this never makes that description
//! non-blocking, which they would all see. A FIFO named by path is opened
//! anew, non-blocking on a description of this script's own, and so is a
//! pipe on Linux, through /proc. Elsewhere the pipe's own descriptors are
//! read, each read only after a poll that does not wait finds a byte, and
//! cut short by a timer in case another reader took that byte first.

#[cfg(all(any(target_os = "linux", target_os = "android"), not(telvane_jobserver_generic)))]
use crate::text::{cut, number, push_number};
use std::fs::File;
use std::io::{Read, Write};
use std::mem::ManuallyDrop;
use std::path::Path;

/// A pool's files are never dropped: the drop of a file costs this script's
/// compile more, and the script's end closes them.
pub struct Pool {
    read: ManuallyDrop<File>,
    /// The pipe's write end when `read` is the description shared with
    /// cargo; without it, `read` is this script's own and takes the
    /// tokens back too.
    #[cfg(not(all(
        any(target_os = "linux", target_os = "android"),
        not(telvane_jobserver_generic)
    )))]
    shared_write: Option<ManuallyDrop<File>>,
}

impl Pool {
    /// Takes a token if one is free now, never waiting for one.
    pub fn take(&self) -> Option<u8> {
        #[cfg(not(all(
            any(target_os = "linux", target_os = "android"),
            not(telvane_jobserver_generic)
        )))]
        if self.shared_write.is_some() {
            return shared::take(&self.read);
        }
        let mut byte = [0u8];
        match (&*self.read).read(&mut byte) {
            Ok(1) => Some(byte[0]),
            _ => None,
        }
    }

    pub fn give(&self, token: u8) {
        let mut file: &File = &self.read;
        #[cfg(not(all(
            any(target_os = "linux", target_os = "android"),
            not(telvane_jobserver_generic)
        )))]
        if let Some(write) = &self.shared_write {
            file = write;
        }
        // One byte to a pipe is written whole or not at all.
        let _ = file.write(&[token]);
    }
}

/// Opens the jobserver that `--jobserver-auth` (or the older
/// `--jobserver-fds`) names: `fifo:PATH`, or the pipe's descriptors `R,W`.
/// It returns `None` when that is not a pipe this script can take tokens
/// from without waiting.
pub fn open(auth: &str) -> Option<Pool> {
    match auth.strip_prefix("fifo:") {
        Some(path) => reopen(Path::new(path)),
        None => descriptors(auth),
    }
}

/// Opens a FIFO by path, read-write and without blocking, on a description
/// of this script's own.
fn reopen(path: &Path) -> Option<Pool> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    let mut options = std::fs::OpenOptions::new();
    match O_NONBLOCK {
        Some(flag) => options.read(true).write(true).custom_flags(flag),
        None => return None,
    };
    let file = match options.open(path) {
        Ok(file) => ManuallyDrop::new(file),
        // Taken, so that no file is dropped here.
        Err(e) => {
            drop(e);
            return None;
        }
    };
    // A path could name any file, so only a FIFO is taken; another stays
    // open until the script ends (see `Pool`).
    match file.metadata() {
        Ok(m) if m.file_type().is_fifo() => Some(Pool {
            read: file,
            #[cfg(not(all(
                any(target_os = "linux", target_os = "android"),
                not(telvane_jobserver_generic)
            )))]
            shared_write: None,
        }),
        _ => None,
    }
}

/// Linux opens the pipe anew through /proc. A closed descriptor has no
/// entry there, and one reused for another file fails the FIFO check.
#[cfg(all(any(target_os = "linux", target_os = "android"), not(telvane_jobserver_generic)))]
fn descriptors(auth: &str) -> Option<Pool> {
    let mut path = String::from("/proc/self/fd/");
    match number(cut(auth, b',').0) {
        Some(read) => push_number(&mut path, read),
        None => return None,
    }
    reopen(Path::new(path.as_str()))
}

#[cfg(not(all(any(target_os = "linux", target_os = "android"), not(telvane_jobserver_generic))))]
fn descriptors(auth: &str) -> Option<Pool> {
    let mut fds = auth.split(',');
    let read = shared::borrow(fds.next()?, false)?;
    let write = shared::borrow(fds.next()?, true)?;
    if fds.next().is_some() {
        return None;
    }
    shared::arm();
    Some(Pool { read: ManuallyDrop::new(read), shared_write: Some(ManuallyDrop::new(write)) })
}

/// This is O_NONBLOCK, which std does not name; where it is not known here,
/// a FIFO is not opened.
#[cfg(any(target_os = "linux", target_os = "android"))]
const O_NONBLOCK: Option<i32> = Some(if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
    0o200
} else if cfg!(any(target_arch = "sparc", target_arch = "sparc64")) {
    0x4000
} else {
    0o4000
});
#[cfg(any(
    target_vendor = "apple",
    target_os = "freebsd",
    target_os = "netbsd",
    target_os = "openbsd",
    target_os = "dragonfly"
))]
const O_NONBLOCK: Option<i32> = Some(4);
#[cfg(any(target_os = "solaris", target_os = "illumos"))]
const O_NONBLOCK: Option<i32> = Some(0x80);
#[cfg(not(any(
    target_os = "linux",
    target_os = "android",
    target_vendor = "apple",
    target_os = "freebsd",
    target_os = "netbsd",
    target_os = "openbsd",
    target_os = "dragonfly",
    target_os = "solaris",
    target_os = "illumos"
)))]
const O_NONBLOCK: Option<i32> = None;

/// Reading the descriptors cargo shares, where the pipe cannot be opened
/// anew. The C functions are declared here, with the constants that are the
/// same on every Unix this builds for.
#[cfg(not(all(any(target_os = "linux", target_os = "android"), not(telvane_jobserver_generic))))]
mod shared {
    use super::File;
    use std::io::Read;
    use std::os::raw::{c_int, c_short};
    use std::os::unix::io::{AsRawFd, BorrowedFd};

    #[repr(C)]
    struct PollFd {
        fd: c_int,
        events: c_short,
        revents: c_short,
    }

    /// This is nfds_t: an unsigned long where glibc, musl and Solaris
    /// define it, an unsigned int on the BSDs, macOS and Android.
    #[cfg(any(
        target_os = "linux",
        target_os = "solaris",
        target_os = "illumos",
        target_os = "haiku"
    ))]
    type Nfds = std::os::raw::c_ulong;
    #[cfg(not(any(
        target_os = "linux",
        target_os = "solaris",
        target_os = "illumos",
        target_os = "haiku"
    )))]
    type Nfds = std::os::raw::c_uint;

    const POLLIN: c_short = 1;
    const F_GETFL: c_int = 3;
    const SIGALRM: c_int = 14;
    /// The access modes in F_GETFL's flags; only the Hurd numbers them
    /// otherwise.
    const O_ACCMODE: c_int = 3;
    #[cfg(not(target_os = "hurd"))]
    const ACCESS: [c_int; 3] = [0, 1, 2];
    #[cfg(target_os = "hurd")]
    const ACCESS: [c_int; 3] = [1, 2, 3];
    const O_RDONLY: c_int = ACCESS[0];
    const O_WRONLY: c_int = ACCESS[1];
    const O_RDWR: c_int = ACCESS[2];
    /// How long a read may wait for a byte that another reader took first,
    /// in microseconds. The timer repeats, so a read that starts only after
    /// it has fired is still ended.
    const CUT: u32 = 10_000;

    extern "C" {
        #[cfg_attr(all(target_os = "macos", target_arch = "x86"), link_name = "poll$UNIX2003")]
        fn poll(fds: *mut PollFd, nfds: Nfds, timeout: c_int) -> c_int;
        fn fcntl(fd: c_int, cmd: c_int, ...) -> c_int;
        fn signal(signum: c_int, handler: extern "C" fn(c_int)) -> usize;
        fn siginterrupt(signum: c_int, flag: c_int) -> c_int;
        fn ualarm(usecs: u32, interval: u32) -> u32;
    }

    /// Returns a descriptor of this script's own for the open descriptor
    /// `fd` if it is a pipe or FIFO opened for reading (or for writing):
    /// a closed descriptor, or one reused for another file, is not taken.
    pub fn borrow(fd: &str, for_write: bool) -> Option<File> {
        use std::os::unix::fs::FileTypeExt;
        let fd: c_int = fd.parse().ok()?;
        // SAFETY: F_GETFL reads the flags of a descriptor, failing on a closed one.
        let flags = unsafe { fcntl(fd, F_GETFL) };
        let mode = flags & O_ACCMODE;
        if flags == -1 || (mode != O_RDWR && mode != if for_write { O_WRONLY } else { O_RDONLY }) {
            return None;
        }
        // SAFETY: `fd` is open, as F_GETFL showed, and stays so while it is
        // copied: this script closes no descriptor it did not open.
        let own = unsafe { BorrowedFd::borrow_raw(fd) }.try_clone_to_owned().ok()?;
        let file = File::from(own);
        match file.metadata() {
            Ok(m) if m.file_type().is_fifo() => Some(file),
            _ => None,
        }
    }

    extern "C" fn cut(_signum: c_int) {}

    /// Makes SIGALRM end a read that waits, instead of restarting it.
    pub fn arm() {
        // SAFETY: the handler does nothing, and nothing else here uses
        // SIGALRM; a compiler started later gets the default again on exec.
        unsafe {
            signal(SIGALRM, cut);
            siginterrupt(SIGALRM, 1);
        }
    }

    /// Takes a byte from the shared pipe if a poll that does not wait finds
    /// one in it.
    pub fn take(file: &File) -> Option<u8> {
        let mut fd = PollFd { fd: file.as_raw_fd(), events: POLLIN, revents: 0 };
        // SAFETY: one valid pollfd, and a zero timeout.
        if unsafe { poll(&mut fd, 1, 0) } != 1 || fd.revents & POLLIN == 0 {
            return None;
        }
        let mut byte = [0u8];
        // SAFETY: this sets and clears this process's own timer.
        unsafe { ualarm(CUT, CUT) };
        let read = (&*file).read(&mut byte);
        unsafe { ualarm(0, 0) };
        match read {
            Ok(1) => Some(byte[0]),
            _ => None,
        }
    }
}
