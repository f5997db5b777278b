pub struct Pair<T>(pub T, pub(in crate::a) (T, T)) where T: Copy;
