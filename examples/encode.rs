//! Derives both traits and prints what the implementations encode.
//! Run with `cargo run --example encode`.

use telvane_client::encoding::EncodeLabelSet;
use telvane_client::encoding::{label_set_text, label_value_text};
use telvane_derive::{EncodeLabelSet, EncodeLabelValue};

#[derive(EncodeLabelValue, Clone, Copy)]
enum Method {
    Get,
    Post,
}

#[derive(EncodeLabelSet)]
struct Service {
    name: &'static str,
    region: &'static str,
}

#[derive(EncodeLabelSet)]
struct HttpLabels {
    method: Method,
    path: String,
    status: u16,
    // A keyword field: the label key is `type`.
    r#type: &'static str,
    #[telvane(flatten)]
    service: Service,
}

fn main() {
    for (method, status) in [(Method::Get, 200), (Method::Post, 503)] {
        let labels = HttpLabels {
            method,
            path: "/api/items".to_string(),
            status,
            r#type: "json",
            service: Service { name: "catalog", region: "eu-west" },
        };
        println!("{}", label_set_text(&labels).expect("encoding failed"));
    }
    println!("{}", label_value_text(&Method::Post).expect("encoding failed"));
}
