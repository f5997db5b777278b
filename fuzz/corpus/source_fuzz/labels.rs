/// Labels of one request.
#[derive(Clone, Debug, Hash, PartialEq, Eq)]
pub struct Labels {
    method: Method,
    r#type: String,
    #[telvane(flatten)]
    common: Common,
    pub status: u16,
}
