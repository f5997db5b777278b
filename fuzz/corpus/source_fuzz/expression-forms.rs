struct ExpressionForms {
    a: *const u8 = &raw const X,
    b: u8 = x.match { _ => 1 } + try { 1 }? + gen move { 1 },
    c: u8 = for<'a> |x: &'a u8| -> u8 { *x },
    d: u8 = <S as Tr>::X { a: 1 }.a + a::<T>::b << c,
    e: u8 = x as T <<= 1,
}
