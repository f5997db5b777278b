//! Cargo's jobserver on Windows. This script does not open it yet, so a
//! Windows build compiles one unit on the token it holds.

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
