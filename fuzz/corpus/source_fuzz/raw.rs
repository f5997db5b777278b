#[allow(non_camel_case_types)]
pub enum r#enum {
    r#type,
    r#async = 2,
    r#match,
}
