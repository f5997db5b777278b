⟦pub⟧ struct FromMacro {
    ⟦pub(crate)⟧ a: ⟦Vec<u8>⟧,
    b: Vec<⟦u8⟧>,
}
