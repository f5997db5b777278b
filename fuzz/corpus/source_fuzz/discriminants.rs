#[repr(i32)]
enum Code {
    A = 1 << 2,
    B = -3,
    C = (1 + 2) as i32,
    D = if X { 1 } else { 2 },
    E = foo::<u8, u16>() + m!(x, y) * { 4 },
    F = 'c' as i32,
}
