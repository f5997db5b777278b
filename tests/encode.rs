//! Both derives through the real compiler, checked by what the generated
//! implementations encode with the test double of the companion crate.

use telvane_client::encoding::EncodeLabelSet;
use telvane_client::encoding::{label_set_text, label_value_text};
use telvane_derive::{EncodeLabelSet, EncodeLabelValue};

#[derive(EncodeLabelValue)]
enum Method {
    Get,
    Post,
    r#Delete,
}

#[derive(EncodeLabelValue)]
#[allow(non_camel_case_types)]
enum Keywordish {
    r#type,
    r#async,
    Plain,
}

/// Documented.
#[derive(EncodeLabelValue)]
#[allow(dead_code)]
pub(crate) enum WithDiscriminants {
    /// A doc comment on a variant.
    A = 1 << 2,
    #[allow(unused)]
    B = -3,
    C = (1 + 2) as isize,
}

macro_rules! declare_enum {
    ($(#[$m:meta])* $vis:vis enum $name:ident { $($variant:ident),* $(,)? }) => {
        $(#[$m])*
        #[derive(EncodeLabelValue)]
        $vis enum $name { $($variant),* }
    };
}
declare_enum!(
    /// Declared by a macro.
    pub enum Status {
        Ok,
        Failed,
    }
);

#[derive(EncodeLabelSet)]
struct Inner {
    region: &'static str,
    zone: u8,
}

#[derive(EncodeLabelSet)]
struct Labels {
    /// The request method.
    method: Method,
    #[allow(dead_code)]
    r#type: String,
    r#async: bool,
    r#name: i64,
    #[telvane(flatten)]
    #[doc = "flattened"]
    inner: Inner,
    after_flatten: u32,
}

#[derive(EncodeLabelSet)]
struct NoFields {}

#[derive(EncodeLabelSet)]
struct Attributes {
    // Only the first `telvane` attribute counts.
    #[telvane(flatten)]
    #[telvane(other)]
    first: Inner,
    // Other paths ending in `telvane` are not ours.
    #[cfg_attr(all(), allow(unused))]
    #[doc(hidden)]
    plain: Option<u16>,
}

/// Forms the parser once stepped over wrongly: a const argument `true`, a
/// struct literal in a discriminant, a range in one.
pub struct Flag<const ON: bool>;

impl<const ON: bool> telvane_client::encoding::EncodeLabelValue for Flag<ON> {
    fn encode(
        &self,
        encoder: &mut telvane_client::encoding::LabelValueEncoder,
    ) -> Result<(), std::fmt::Error> {
        use std::fmt::Write;
        encoder.write_str(if ON { "on" } else { "off" })
    }
}

struct Base {
    x: isize,
}

#[derive(EncodeLabelValue)]
#[allow(dead_code)]
enum Odd {
    A = Base { x: 1 }.x,
    B = [1, 2, 3][(0..2).end],
    C,
}

#[derive(EncodeLabelSet)]
struct Consts {
    on: Flag<true>,
    off: Flag<{ 1 > 2 }>,
    odd: Odd,
}

macro_rules! declare_struct {
    ($vis:vis struct $name:ident { $($fvis:vis $field:ident : $ty:ty),* $(,)? }) => {
        #[derive(EncodeLabelSet)]
        $vis struct $name { $($fvis $field: $ty),* }
    };
}
declare_struct!(
    pub struct FromMacro {
        pub code: u16,
        pub(crate) kind: Status,
        text: &'static str,
    }
);

/// Names beyond ASCII: they come back from the declaration as they are,
/// while the words the derive adds are all ASCII.
#[derive(EncodeLabelValue)]
enum Zustand {
    Größe,
}

#[derive(EncodeLabelSet)]
struct Maße {
    größe: u8,
    zustand: Zustand,
}

#[test]
fn label_values_are_variant_names() {
    let cases: [(String, &str); 7] = [
        (label_value_text(&Method::Get).unwrap(), "Get"),
        (label_value_text(&Method::Post).unwrap(), "Post"),
        (label_value_text(&Method::r#Delete).unwrap(), "r#Delete"),
        (label_value_text(&Keywordish::r#type).unwrap(), "r#type"),
        (label_value_text(&Keywordish::r#async).unwrap(), "r#async"),
        (label_value_text(&Keywordish::Plain).unwrap(), "Plain"),
        (label_value_text(&Status::Failed).unwrap(), "Failed"),
    ];
    for (got, want) in cases.iter() {
        assert_eq!(got, want);
    }
    assert_eq!(label_value_text(&WithDiscriminants::B).unwrap(), "B");
    assert_eq!(label_value_text(&WithDiscriminants::A).unwrap(), "A");
    assert_eq!(label_value_text(&WithDiscriminants::C).unwrap(), "C");
}

#[test]
fn label_set_writes_fields_in_order_with_flatten_in_place() {
    let labels = Labels {
        method: Method::Post,
        r#type: "t".to_string(),
        r#async: true,
        r#name: -7,
        inner: Inner { region: "eu", zone: 3 },
        after_flatten: 42,
    };
    assert_eq!(
        label_set_text(&labels).unwrap(),
        r#"method="Post",type="t",async="true",r#name="-7",region="eu",zone="3",after_flatten="42""#
    );
}

#[test]
fn label_set_edge_shapes() {
    assert_eq!(label_set_text(&NoFields {}).unwrap(), "");
    let a = Attributes { first: Inner { region: "us", zone: 1 }, plain: Some(9) };
    assert_eq!(label_set_text(&a).unwrap(), r#"region="us",zone="1",plain="9""#);
    let c = Consts { on: Flag, off: Flag, odd: Odd::C };
    assert_eq!(label_set_text(&c).unwrap(), r#"on="on",off="off",odd="C""#);
    let m = FromMacro { code: 404, kind: Status::Ok, text: "x" };
    assert_eq!(label_set_text(&m).unwrap(), r#"code="404",kind="Ok",text="x""#);
    let u = Maße { größe: 5, zustand: Zustand::Größe };
    assert_eq!(label_set_text(&u).unwrap(), r#"größe="5",zustand="Größe""#);
}
