pub(crate) struct Request<'a, 'b: 'a, T: Clone + 'a, U = Vec<T>, const N: usize = 3>
where
    T: Into<U>,
    for<'c> &'c T: Send,
    [T; N]: Sized,
{
    path: &'a str,
    parts: [T; N],
    extra: <T as Iterator>::Item,
    handler: Box<dyn Fn(&'b T) -> Result<U, std::io::Error> + Send + Sync + 'static>,
}
