// A line comment.
/* A block /* nested */ comment. */
/** Outer block doc. */
struct Commented {
    /// Field doc with "quotes" and \ backslash.
    a: u8, // trailing
    b: &'static str,
    c: [u8; b"\x00\n".len()],
    d: Raw<r##"x"##>,
}
