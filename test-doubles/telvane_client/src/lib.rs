//! A test double of the companion crate, for this repository's tests,
//! doc-tests and examples only. It has just the names and call shapes that
//! the derives' output uses, and writes labels as `key="value"` pairs joined
//! by commas.

pub mod encoding {
    use std::cell::RefCell;
    use std::fmt::{self, Write};

    /// A value written as a set of labels.
    pub trait EncodeLabelSet {
        fn encode(&self, encoder: LabelSetEncoder) -> Result<(), fmt::Error>;
    }

    /// A value written as one label.
    pub trait EncodeLabel {
        fn encode(&self, encoder: LabelEncoder) -> Result<(), fmt::Error>;
    }

    /// A value written as a label key.
    pub trait EncodeLabelKey {
        fn encode(&self, encoder: &mut LabelKeyEncoder) -> Result<(), fmt::Error>;
    }

    /// A value written as a label value.
    pub trait EncodeLabelValue {
        fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error>;
    }

    /// Writes labels into a shared buffer. It is `Copy` because the
    /// generated code hands it by value to a flattened field and then goes
    /// on using it.
    #[derive(Clone, Copy)]
    pub struct LabelSetEncoder<'a> {
        out: &'a RefCell<String>,
    }

    pub struct LabelEncoder<'a> {
        out: &'a RefCell<String>,
    }

    pub struct LabelKeyEncoder<'a> {
        out: &'a RefCell<String>,
    }

    pub struct LabelValueEncoder<'a> {
        out: &'a RefCell<String>,
    }

    impl<'a> LabelSetEncoder<'a> {
        pub fn new(out: &'a RefCell<String>) -> Self {
            LabelSetEncoder { out }
        }

        pub fn encode_label(&mut self) -> LabelEncoder<'a> {
            let mut out = self.out.borrow_mut();
            if !out.is_empty() {
                out.push(',');
            }
            LabelEncoder { out: self.out }
        }
    }

    impl<'a> LabelEncoder<'a> {
        pub fn encode_label_key(&mut self) -> Result<LabelKeyEncoder<'a>, fmt::Error> {
            Ok(LabelKeyEncoder { out: self.out })
        }
    }

    impl<'a> LabelKeyEncoder<'a> {
        pub fn encode_label_value(self) -> Result<LabelValueEncoder<'a>, fmt::Error> {
            self.out.borrow_mut().push_str("=\"");
            Ok(LabelValueEncoder { out: self.out })
        }
    }

    impl<'a> LabelValueEncoder<'a> {
        pub fn new(out: &'a RefCell<String>) -> Self {
            LabelValueEncoder { out }
        }

        pub fn finish(self) -> Result<(), fmt::Error> {
            self.out.borrow_mut().push('"');
            Ok(())
        }
    }

    impl Write for LabelKeyEncoder<'_> {
        fn write_str(&mut self, s: &str) -> fmt::Result {
            self.out.borrow_mut().push_str(s);
            Ok(())
        }
    }

    impl Write for LabelValueEncoder<'_> {
        fn write_str(&mut self, s: &str) -> fmt::Result {
            self.out.borrow_mut().push_str(s);
            Ok(())
        }
    }

    impl EncodeLabelKey for &str {
        fn encode(&self, encoder: &mut LabelKeyEncoder) -> Result<(), fmt::Error> {
            encoder.write_str(self)
        }
    }

    impl EncodeLabelValue for str {
        fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error> {
            encoder.write_str(self)
        }
    }

    impl EncodeLabelValue for &str {
        fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error> {
            encoder.write_str(self)
        }
    }

    impl EncodeLabelValue for String {
        fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error> {
            encoder.write_str(self)
        }
    }

    impl<T: EncodeLabelValue> EncodeLabelValue for Option<T> {
        fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error> {
            match self {
                Some(v) => v.encode(encoder),
                None => Ok(()),
            }
        }
    }

    macro_rules! display_values {
        ($($t:ty)*) => {$(
            impl EncodeLabelValue for $t {
                fn encode(&self, encoder: &mut LabelValueEncoder) -> Result<(), fmt::Error> {
                    write!(encoder, "{}", self)
                }
            }
        )*};
    }
    display_values!(bool u8 u16 u32 u64 u128 usize i8 i16 i32 i64 i128 isize);

    /// Encodes a label set into its text: `key="value",...`.
    pub fn label_set_text<T: EncodeLabelSet + ?Sized>(value: &T) -> Result<String, fmt::Error> {
        let out = RefCell::new(String::new());
        value.encode(LabelSetEncoder::new(&out))?;
        Ok(out.into_inner())
    }

    /// Encodes a label value into its text.
    pub fn label_value_text<T: EncodeLabelValue + ?Sized>(value: &T) -> Result<String, fmt::Error> {
        let out = RefCell::new(String::new());
        value.encode(&mut LabelValueEncoder::new(&out))?;
        Ok(out.into_inner())
    }
}
