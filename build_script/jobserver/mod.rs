//! The build script's client of cargo's jobserver. It takes the jobs it may
//! run compilers on without waiting, and hands each back as its compiler
//! ends. Each platform family opens the jobserver in a file of its own.

#[cfg(unix)]
mod unix;
#[cfg(unix)]
use unix as sys;
#[cfg(windows)]
mod windows;
#[cfg(windows)]
use windows as sys;

/// Other platforms have no jobserver this script can open.
#[cfg(not(any(unix, windows)))]
mod sys {
    pub struct Pool;

    pub fn open(_auth: &str) -> Option<Pool> {
        None
    }

    impl Pool {
        pub fn take(&self) -> Option<u8> {
            None
        }

        pub fn give(&self, _token: u8) {}
    }
}

use crate::env::Env;
use crate::text::{cut, number};

/// Cargo grants one job on the token this script holds and one more per
/// token taken from its jobserver. Outside cargo `NUM_JOBS` counts
/// them, and where cargo names a jobserver that cannot be opened there is
/// one.
pub struct Jobs {
    pool: Option<sys::Pool>,
    /// It holds `NUM_JOBS`, or 1 where the jobserver named cannot be opened.
    most: usize,
}

impl Jobs {
    // A match, as `unwrap_or` costs this script's compile more.
    #[allow(clippy::manual_unwrap_or)]
    pub fn new(vars: &Env) -> Jobs {
        // `--jobserver-auth=` (or the older `--jobserver-fds=`) names it,
        // the last one where there are several.
        let mut auth = None;
        let mut rest = vars.text("CARGO_MAKEFLAGS");
        while let Some(text) = rest {
            let (word, after) = cut(text, b' ');
            rest = after;
            if let Some(value) = word.strip_prefix("--jobserver-auth=") {
                auth = Some(value);
            } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
                auth = Some(value);
            }
        }
        let pool = match auth {
            Some(auth) => sys::open(auth),
            None => None,
        };
        let most = match (auth, &pool) {
            (Some(_), None) => 1,
            _ => match vars.text("NUM_JOBS") {
                Some(jobs) => match number(jobs) {
                    Some(jobs) => jobs,
                    None => 1,
                },
                None => 1,
            },
        };
        Jobs { pool, most }
    }

    /// Returns leave for as many compilers as there are jobs free now,
    /// `wanted` at most. The first runs on this script's own token, each
    /// other one on a token the jobserver hands out without waiting. Tokens
    /// freed later go to the other crates of the build.
    pub fn free(&self, wanted: usize) -> Vec<Permit<'_>> {
        // An `if`, as `min` costs this script's compile more.
        let wanted = if wanted < self.most { wanted } else { self.most };
        let mut permits = Vec::new();
        permits.push(Permit { pool: None, token: 0 });
        while permits.len() < wanted {
            let permit = match &self.pool {
                Some(pool) => match pool.take() {
                    Some(token) => Permit { pool: Some(pool), token },
                    None => break,
                },
                None => Permit { pool: None, token: 0 },
            };
            permits.push(permit);
        }
        permits
    }
}

/// A permit gives leave to run one compiler. One that holds a token from
/// cargo's jobserver hands it back, as the byte it was taken as, when it is
/// dropped.
pub struct Permit<'a> {
    pool: Option<&'a sys::Pool>,
    token: u8,
}

impl Drop for Permit<'_> {
    fn drop(&mut self) {
        if let Some(pool) = self.pool {
            pool.give(self.token);
        }
    }
}
