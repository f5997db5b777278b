#[derive(Default)]
struct Marker;
