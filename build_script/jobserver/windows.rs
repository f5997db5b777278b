//! Cargo's jobserver on Windows: a named semaphore whose count is the
//! number of free tokens. Its few Win32 calls are declared here by hand.

use std::os::raw::{c_char, c_int, c_long, c_ulong, c_void};

type Handle = *mut c_void;

const SYNCHRONIZE: c_ulong = 0x0010_0000;
const SEMAPHORE_MODIFY_STATE: c_ulong = 0x0002;
const WAIT_OBJECT_0: c_ulong = 0;

#[link(name = "kernel32")]
extern "system" {
    fn OpenSemaphoreA(access: c_ulong, inherit: c_int, name: *const c_char) -> Handle;
    fn WaitForSingleObject(handle: Handle, milliseconds: c_ulong) -> c_ulong;
    fn ReleaseSemaphore(handle: Handle, count: c_long, previous: *mut c_long) -> c_int;
    fn CloseHandle(handle: Handle) -> c_int;
}

/// A pool holds the semaphore open for taking and handing back tokens.
pub struct Pool(Handle);

/// Opens the semaphore that `--jobserver-auth=NAME` names. It returns `None`
/// when no semaphore has that name.
pub fn open(auth: &str) -> Option<Pool> {
    let mut name = Vec::with_capacity(auth.len() + 1);
    for &byte in auth.as_bytes() {
        if byte == 0 {
            return None;
        }
        name.push(byte);
    }
    name.push(0);
    // SAFETY: `name` ends with the only NUL, and a null handle is checked.
    let handle = unsafe {
        OpenSemaphoreA(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, 0, name.as_ptr() as *const c_char)
    };
    if handle.is_null() {
        return None;
    }
    Some(Pool(handle))
}

impl Pool {
    /// Takes a token if one is free now: a wait of no time at all.
    pub fn take(&self) -> Option<u8> {
        // SAFETY: the handle is open until `drop`.
        match unsafe { WaitForSingleObject(self.0, 0) } {
            WAIT_OBJECT_0 => Some(0),
            _ => None,
        }
    }

    pub fn give(&self, _token: u8) {
        // SAFETY: the handle is open, and the count was lowered by `take`.
        unsafe {
            ReleaseSemaphore(self.0, 1, std::ptr::null_mut());
        }
    }
}

impl Drop for Pool {
    fn drop(&mut self) {
        // SAFETY: the handle was opened by `open` and is closed once.
        unsafe {
            CloseHandle(self.0);
        }
    }
}
