//! The build script's client of cargo's jobserver: the jobs it may run
//! compilers on, taken without waiting and handed back as each ends.

use std::env;
use std::fs::File;
use std::io::{Read, Write};

/// The jobs cargo grants: one on the token this script holds and one more
/// per token taken from cargo's jobserver; `NUM_JOBS` outside cargo; one
/// where cargo names a jobserver that cannot be opened.
pub struct Jobs {
    pool: Option<File>,
    /// `NUM_JOBS`, or 1 where the jobserver named cannot be opened.
    most: usize,
}

impl Jobs {
    pub fn from_env() -> Jobs {
        let makeflags = env::var("CARGO_MAKEFLAGS").unwrap_or_default();
        let mut auth = None; // the last one counts
        for word in makeflags.split(' ') {
            if let Some(value) = word.strip_prefix("--jobserver-auth=") {
                auth = Some(value);
            } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
                auth = Some(value);
            }
        }
        let pool = match auth {
            Some(auth) => open_jobserver(auth),
            None => None,
        };
        let most = match (auth, &pool) {
            (Some(_), None) => 1,
            _ => match env::var("NUM_JOBS") {
                Ok(jobs) => jobs.parse().unwrap_or(1),
                Err(_) => 1,
            },
        };
        Jobs { pool, most }
    }

    /// Leave for as many compilers as there are jobs free now, `wanted` at
    /// most: the first on this script's own token, each other one on a
    /// token the jobserver hands out without waiting. Tokens freed later go
    /// to the other crates of the build.
    pub fn free(&self, wanted: usize) -> Vec<Permit<'_>> {
        let wanted = wanted.min(self.most);
        let mut permits = Vec::new();
        permits.push(Permit { pool: None, token: 0 });
        while permits.len() < wanted {
            let permit = match &self.pool {
                Some(pool) => match take_token(pool) {
                    Some(permit) => permit,
                    None => break,
                },
                None => Permit { pool: None, token: 0 },
            };
            permits.push(permit);
        }
        permits
    }
}

/// Leave to run one compiler. One that holds a token from cargo's
/// jobserver hands it back, as the byte it was taken as, when dropped.
pub struct Permit<'a> {
    pool: Option<&'a File>,
    token: u8,
}

impl Drop for Permit<'_> {
    fn drop(&mut self) {
        if let Some(mut pool) = self.pool {
            // One byte to a pipe is written whole or not at all.
            let _ = pool.write(&[self.token]);
        }
    }
}

fn take_token(mut pool: &File) -> Option<Permit<'_>> {
    let mut byte = [0u8];
    match pool.read(&mut byte) {
        Ok(1) => Some(Permit { pool: Some(pool), token: byte[0] }),
        _ => None,
    }
}

/// Cargo's jobserver, opened anew without blocking, so that asking for a
/// token never waits. `None` when it cannot be opened so.
#[cfg(target_os = "linux")]
fn open_jobserver(auth: &str) -> Option<File> {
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
    // O_NONBLOCK, which std does not name.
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
    // A closed and reused descriptor could be any file: take a pipe only.
    match file.metadata() {
        Ok(m) if m.file_type().is_fifo() => Some(file),
        _ => None,
    }
}

#[cfg(not(target_os = "linux"))]
fn open_jobserver(_auth: &str) -> Option<File> {
    None
}
