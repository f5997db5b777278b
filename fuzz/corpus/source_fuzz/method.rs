#[derive(Clone, Copy, Debug)]
pub enum Method {
    Get,
    Post,
    r#Delete,
    /// Rarely seen.
    Options,
}
