pub enum Shape {
    Unit,
    Tuple(u8, pub(crate) String),
    Named { x: f64, y: f64 },
}
