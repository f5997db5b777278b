//! Cargo's jobserver on Unix: a pipe or a named FIFO that holds one byte
//! per free token.

use std::fs::File;
use std::io::{Read, Write};

pub struct Pool(File);

impl Pool {
    /// Takes a token if one is free now; the pipe was opened without
    /// blocking, so this never waits.
    pub fn take(&self) -> Option<u8> {
        let mut byte = [0u8];
        match (&self.0).read(&mut byte) {
            Ok(1) => Some(byte[0]),
            _ => None,
        }
    }

    pub fn give(&self, token: u8) {
        // One byte to a pipe is written whole or not at all.
        let _ = (&self.0).write(&[token]);
    }
}

/// Opens cargo's jobserver anew without blocking, so that asking for a
/// token never waits. It returns `None` when it cannot be opened so.
#[cfg(target_os = "linux")]
pub fn open(auth: &str) -> Option<Pool> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    let mut path = String::new();
    match auth.strip_prefix("fifo:") {
        Some(fifo) => path.push_str(fifo),
        None => match auth.split(',').next().unwrap_or("").parse::<usize>() {
            Ok(read_fd) => {
                path.push_str("/proc/self/fd/");
                path.push_str(&read_fd.to_string());
            }
            Err(_) => return None,
        },
    }
    // This is O_NONBLOCK, which std does not name.
    let nonblock = if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
        0o200
    } else if cfg!(target_arch = "sparc64") {
        0x4000
    } else {
        0o4000
    };
    let mut options = std::fs::OpenOptions::new();
    options.read(true).write(true).custom_flags(nonblock);
    let file = match options.open(std::path::Path::new(&path)) {
        Ok(file) => file,
        Err(_) => return None,
    };
    // A closed and reused descriptor could be any file, so only a pipe is
    // taken.
    match file.metadata() {
        Ok(m) if m.file_type().is_fifo() => Some(Pool(file)),
        _ => None,
    }
}

#[cfg(not(target_os = "linux"))]
pub fn open(_auth: &str) -> Option<Pool> {
    None
}
